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

// A flag table as the store compares it: each name packed into two words
// and grouped by its length, so a token is compared with the few names of
// its own length in two steps each, with no call into the C library.
struct PackedFlagTable {
    static constexpr size_t kMaxNameLength = 16;
    struct Name {
        uint64_t low;   // bytes 0 to 7, zero past the name
        uint64_t high;  // bytes 8 to 15
        int32_t bit;
    };
    std::array<Name, 16> names{};
    // For each length, the names of that length: one bit a name.
    std::array<uint16_t, kMaxNameLength + 1> by_length{};
};

template <size_t N>
constexpr PackedFlagTable PackFlagTable(const std::array<FlagName, N>& table) {
    static_assert(N <= PackedFlagTable{}.names.size());
    PackedFlagTable packed;
    for (size_t row = 0; row < N; ++row) {
        const char* name = table[row].Name;
        size_t length = 0;
        while (name[length] != '\0') ++length;
        for (size_t i = 0; i < length; ++i) {
            const uint64_t byte = static_cast<unsigned char>(name[i]);
            if (i < 8) {
                packed.names[row].low |= byte << (8 * i);
            } else {
                packed.names[row].high |= byte << (8 * (i - 8));
            }
        }
        packed.names[row].bit = table[row].Bit;
        packed.by_length[length] = static_cast<uint16_t>(packed.by_length[length] | (1u << row));
    }
    return packed;
}

// Sets in *field the bit of every comma-separated name of value that table
// carries. The bits are ORed, so a name listed twice, or again on a later
// line, counts once.
FlagListReport ParseFlagList(std::string_view value, int32_t* field, const PackedFlagTable& table);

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
