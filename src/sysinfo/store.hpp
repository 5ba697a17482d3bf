// The record defaults and the conversion of an accepted value into its
// field of the SysInfo record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kestrova.h"
#include "sysinfo/tables.hpp"

namespace kestrova {

// A Version value has at most this many digits: two of major, two of minor.
inline constexpr size_t kMaxVersionLength = 4;

// Writes the fields that every parse resets; leaves every other byte of the
// record as the caller had it.
void InitSysInfoDefaults(SysInfo* record);

// What became of one value. The exported parse ignores it; the tool's
// explain mode reports it.
enum class StoreResult : uint8_t {
    Stored,         // the field now holds the value (for a flag list: at least one name matched)
    NoFlagMatched,  // a flag list none of whose names a row carries: the field is unchanged
    NotDigit,       // an Integer or Version value with a character that is not '0' to '9'
    TooLong,        // a Version value of more than four characters
    NotStorable,    // a row without a field (the model row)
};

struct StoreReport {
    StoreResult result = StoreResult::NotStorable;
    uint16_t position = 0;       // NotDigit: offset of the first character that is not a digit
    uint16_t names_matched = 0;  // flag list: tokens that named a row
    uint16_t names_unknown = 0;  // flag list: non-empty tokens that named no row
};

struct FlagListReport {
    uint16_t names_matched = 0;
    uint16_t names_unknown = 0;
};

// Sets in *field the bit of every comma-separated name of value that table
// carries. The bits are ORed, so a name listed twice, or again on a later
// line, counts once.
FlagListReport ParseFlagList(std::string_view value, int32_t* field, const FlagName* table,
                             size_t count);

template <size_t N>
FlagListReport ParseFlagList(std::string_view value, int32_t* field,
                             const std::array<FlagName, N>& table) {
    return ParseFlagList(value, field, table.data(), N);
}

// The field that a row writes: the text field of a Text row, the integer
// of any other storable row; null when the row has no field of that kind.
char* SysInfoTextField(int row, int32_t channel_index, int32_t preset_index, SysInfo* record);
int32_t* SysInfoIntegerField(int row, int32_t channel_index, SysInfo* record);

// Converts value by the ValueType of SysInfoKeyTable[row] (1 to 16) and
// writes it into the row's field, for the given channel (rows 2, 7, 8) and
// preset (row 7). A refused value writes nothing. value holds no NUL and
// has at most 299 characters; the indices are in range.
StoreReport StoreSysInfoValue(int row, std::string_view value, int32_t channel_index,
                              int32_t preset_index, SysInfo* record);

}  // namespace kestrova
