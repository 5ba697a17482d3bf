// SPDX-License-Identifier: MIT
// The conversion of an accepted value into its field of the SysInfo record:
// as text, integer, version or flag list, by its row's ValueType.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "bytes.hpp"
#include "char_class.hpp"
#include "kestrova.h"
#include "sysinfo_key_table.hpp"

namespace kestrova {

// A Version value has at most this many digits: two of major, two of minor.
inline constexpr size_t kMaxVersionLength = 4;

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

namespace store_detail {

constexpr size_t kShortTextField = 32;  // HostName, Location and Preset stores

// Offset of the first character that is not a decimal digit, or the
// value's length when there is none.
inline size_t FirstNonDigit(std::string_view value) {
    size_t i = 0;
    while (i < value.size() && IsDecimalDigit(value[i])) ++i;
    return i;
}

// Whether value is decimal digits alone; if not, report says so and where
// the first other character stands.
inline bool AllDigits(std::string_view value, StoreReport& report) {
    const size_t bad = FirstNonDigit(value);
    if (bad == value.size()) return true;
    report.result = StoreResult::NotDigit;
    report.position = static_cast<uint16_t>(bad);
    return false;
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
        // Fast path: the zeros go first where the value will not cover
        // them, then the value in at most two overlapping moves.
        //   On entry: n <= limit = 32; the value's n bytes are readable.
        //   On return: field[0, 32) as the plain copy and fill below leave it.
        //   Held equal to it by SysInfoReference.EveryRecordByteAgreesWithAPlainParser.
        if (n >= kShortTextField / 2) {
            std::memset(field + kShortTextField / 2, 0, kShortTextField / 2);
        } else {
            std::memset(field, 0, kShortTextField);
        }
        CopySmall(field, value.data(), n);
        return;
    }
    // The plain copy and fill.
    std::memcpy(field, value.data(), n);
    std::memset(field + n, 0, limit - n);
}

}  // namespace store_detail

// The field that a row writes: the text field of a Text row, the integer
// of any other storable row; null when the row has no field of that kind.
constexpr char* SysInfoTextField(int row, int32_t channel, int32_t preset, SysInfo* r) {
    switch (row) {
        case kHostNameRow:
            return r->HostName;
        case kLocationRow:
            return r->Location[channel];
        case kRTSPAccessNameRow:
            return r->RTSPAccessName;
        case kPresetRow:
            return r->Preset[channel][preset];
        default:
            return nullptr;
    }
}

constexpr int32_t* SysInfoIntegerField(int row, int32_t channel, SysInfo* r) {
    switch (row) {
        case kCapVersionRow:
            return &r->CapVersion;
        case kEventRow:
            return &r->Event;
        case kRTSPPortRow:
            return &r->RTSPPort;
        case kPTZEnabledRow:
            return &r->PTZEnabled[channel];
        case kCameraNumberRow:
            return &r->CameraNumber;
        case kUartNumberRow:
            return &r->UartNumber;
        case kDINumberRow:
            return &r->DINumber;
        case kDONumberRow:
            return &r->DONumber;
        case kVideoCodecRow:
            return &r->VideoCodec;
        case kAudioCodecRow:
            return &r->AudioCodec;
        case kMotionDetectionMethodRow:
            return &r->MotionDetectionMethod;
        case kStreamingProtocolRow:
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
// has at most 297 characters (a line of kMaxSysInfoLineLength, in
// read_sysinfo_line.hpp, less its equals sign, as the header says); the
// indices are in range. Inline, so that the scanner's text and number
// stores, most of a text's lines, need no call.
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
            if (!AllDigits(value, report)) return report;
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
