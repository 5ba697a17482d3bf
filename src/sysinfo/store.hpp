// The record defaults and the conversion of an accepted value into its
// field of the SysInfo record.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "frame/bytes.hpp"
#include "frame/text.hpp"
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
    // The index that names no name: its bit is 0.
    static constexpr size_t kNoName = 16;
    std::array<Name, kNoName + 1> names{};
    // For each length, the names of that length: one bit a name.
    std::array<uint16_t, kMaxNameLength + 1> by_length{};
    // The names of four characters, as the codec names are, each as one
    // word, so that a token of four is compared with all of them at once.
    static constexpr size_t kWordLength = 4;
    static constexpr size_t kMaxWordNames = 4;
    alignas(16) std::array<uint32_t, kMaxWordNames> words{};
    // The row of each word; past the last lane, kNoName.
    std::array<uint8_t, kMaxWordNames + 1> word_rows{};
    uint32_t word_lanes = 0;  // one bit a word in use
};

template <size_t N>
constexpr PackedFlagTable PackFlagTable(const std::array<FlagName, N>& table) {
    static_assert(N <= PackedFlagTable::kNoName);
    PackedFlagTable packed;
    packed.word_rows.fill(static_cast<uint8_t>(PackedFlagTable::kNoName));
    for (size_t row = 0; row < N; ++row) {
        const char* name = table[row].Name;
        const size_t length = TableTextLength(name);
        packed.names[row].low = PackBytes(name, length < 8 ? length : 8);
        packed.names[row].high = length > 8 ? PackBytes(name + 8, length - 8) : 0;
        packed.names[row].bit = table[row].Bit;
        packed.by_length[length] = static_cast<uint16_t>(packed.by_length[length] | (1u << row));
        if (length == PackedFlagTable::kWordLength) {
            const size_t lane = static_cast<size_t>(std::popcount(packed.word_lanes));
            // More four-character names than lanes leave word_lanes short,
            // which the store's static_assert refuses.
            if (lane < PackedFlagTable::kMaxWordNames) {
                packed.words[lane] = static_cast<uint32_t>(packed.names[row].low);
                packed.word_rows[lane] = static_cast<uint8_t>(row);
                packed.word_lanes |= 1u << lane;
            }
        }
    }
    return packed;
}

// Sets in *field the bit of every comma-separated name of value that table
// carries. The bits are ORed, so a name listed twice, or again on a later
// line, counts once.
FlagListReport ParseFlagList(std::string_view value, int32_t* field, const PackedFlagTable& table);

namespace store_detail {

// The row numbers of SysInfoKeyTable, which choose the field.
enum Row : int {
    kHostName = 1,
    kLocation = 2,
    kCapVersion = 3,
    kEvent = 4,
    kRTSPPort = 5,
    kRTSPAccessName = 6,
    kPreset = 7,
    kPTZEnabled = 8,
    kCameraNumber = 9,
    kUartNumber = 10,
    kDINumber = 11,
    kDONumber = 12,
    kVideoCodec = 13,
    kAudioCodec = 14,
    kMotionDetectionMethod = 15,
    kStreamingProtocol = 16,
};

constexpr size_t kShortTextField = 32;  // HostName, Location and Preset stores

constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

constexpr bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// Offset of the first character that is not a decimal digit, or the
// value's length when there is none.
inline size_t FirstNonDigit(std::string_view value) {
    size_t i = 0;
    while (i < value.size() && IsDecimalDigit(value[i])) ++i;
    return i;
}

// The decimal number of a run of digits; what the standard conversion
// gives for it, saturating at INT32_MAX.
inline int32_t DigitsToInt32(std::string_view digits) {
    int64_t value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
        if (value > INT32_MAX) return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

// The field's first limit bytes: the value's, then zeros. The usual field
// of 32 bytes is cleared and the value laid over it, which needs no call
// into the C library for lengths that vary from line to line.
inline void StoreText(std::string_view value, char* field, size_t limit) {
    const size_t n = value.size() < limit ? value.size() : limit;
    if (limit == kShortTextField) {
        // The zeros go first where the value will not cover them.
        if (n >= kShortTextField / 2) {
            std::memset(field + kShortTextField / 2, 0, kShortTextField / 2);
        } else {
            std::memset(field, 0, kShortTextField);
        }
        CopySmall(field, value.data(), n);
        return;
    }
    std::memcpy(field, value.data(), n);
    std::memset(field + n, 0, limit - n);
}

}  // namespace store_detail

// The field that a row writes: the text field of a Text row, the integer
// of any other storable row; null when the row has no field of that kind.
inline char* SysInfoTextField(int row, int32_t channel, int32_t preset, SysInfo* r) {
    using namespace store_detail;
    switch (row) {
        case kHostName:
            return r->HostName;
        case kLocation:
            return r->Location[channel];
        case kRTSPAccessName:
            return r->RTSPAccessName;
        case kPreset:
            return r->Preset[channel][preset];
        default:
            return nullptr;
    }
}

inline int32_t* SysInfoIntegerField(int row, int32_t channel, SysInfo* r) {
    using namespace store_detail;
    switch (row) {
        case kCapVersion:
            return &r->CapVersion;
        case kEvent:
            return &r->Event;
        case kRTSPPort:
            return &r->RTSPPort;
        case kPTZEnabled:
            return &r->PTZEnabled[channel];
        case kCameraNumber:
            return &r->CameraNumber;
        case kUartNumber:
            return &r->UartNumber;
        case kDINumber:
            return &r->DINumber;
        case kDONumber:
            return &r->DONumber;
        case kVideoCodec:
            return &r->VideoCodec;
        case kAudioCodec:
            return &r->AudioCodec;
        case kMotionDetectionMethod:
            return &r->MotionDetectionMethod;
        case kStreamingProtocol:
            return &r->StreamingProtocol;
        default:
            return nullptr;
    }
}

// The Version and FlagList stores; StoreSysInfoValue hands them their rows.
StoreReport StoreVersionValue(std::string_view value, SysInfo* record);
StoreReport StoreFlagListValue(int row, std::string_view value, SysInfo* record);

// Converts value by the ValueType of SysInfoKeyTable[row] (1 to 16) and
// writes it into the row's field, for the given channel (rows 2, 7, 8) and
// preset (row 7). A refused value writes nothing. value holds no NUL and
// has at most 299 characters; the indices are in range. Inline, so that
// the scanner's text and number stores, most of a text's lines, need no
// call.
inline StoreReport StoreSysInfoValue(int row, std::string_view value, int32_t channel_index,
                                     int32_t preset_index, SysInfo* record) {
    using namespace store_detail;
    StoreReport report;
    const SysInfoKey& key = SysInfoKeyTable[static_cast<size_t>(row)];
    switch (key.ValueType) {
        case ValueType::Text:
            StoreText(value, SysInfoTextField(row, channel_index, preset_index, record),
                      static_cast<size_t>(key.MaxLength));
            report.result = StoreResult::Stored;
            return report;
        case ValueType::Integer: {
            const size_t bad = FirstNonDigit(value);
            if (bad != value.size()) {
                report.result = StoreResult::NotDigit;
                report.position = static_cast<uint16_t>(bad);
                return report;
            }
            *SysInfoIntegerField(row, channel_index, record) = DigitsToInt32(value);
            report.result = StoreResult::Stored;
            return report;
        }
        case ValueType::Version:
            return StoreVersionValue(value, record);
        case ValueType::FlagList:
            return StoreFlagListValue(row, value, record);
        case ValueType::ModelKey:
            break;
    }
    report.result = StoreResult::NotStorable;
    return report;
}

}  // namespace kestrova
