// Values are converted as bytes: a text value is copied byte for byte (a
// double-byte character at the limit is cut after its first byte), and flag
// names are compared byte for byte, case-sensitively.
#include "sysinfo/store.hpp"

#include <climits>
#include <cstddef>
#include <cstring>

namespace kestrova {
namespace {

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

constexpr bool TextRowFits(int row, size_t field_size) {
    const SysInfoKey& key = SysInfoKeyTable[static_cast<size_t>(row)];
    return key.ValueType == ValueType::Text && key.MaxLength > 0 &&
           static_cast<size_t>(key.MaxLength) <= field_size;
}

// A text store never writes past its field: HostName and Location keep
// their last byte, a preset slot and RTSPAccessName may be filled to the end.
static_assert(TextRowFits(kHostName, sizeof(SysInfo::HostName)));
static_assert(TextRowFits(kLocation, sizeof(SysInfo::Location[0])));
static_assert(TextRowFits(kRTSPAccessName, sizeof(SysInfo::RTSPAccessName)));
static_assert(TextRowFits(kPreset, sizeof(SysInfo::Preset[0][0])));
static_assert(SysInfoKeyTable[kVideoCodec].ValueType == ValueType::FlagList &&
              SysInfoKeyTable[kAudioCodec].ValueType == ValueType::FlagList &&
              SysInfoKeyTable[kStreamingProtocol].ValueType == ValueType::FlagList);
static_assert(SysInfoKeyTable[kCapVersion].ValueType == ValueType::Version);

}  // namespace

char* SysInfoTextField(int row, int32_t channel, int32_t preset, SysInfo* r) {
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

int32_t* SysInfoIntegerField(int row, int32_t channel, SysInfo* r) {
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

namespace {

constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

constexpr bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// Offset of the first character that is not a decimal digit, or the
// value's length when there is none.
size_t FirstNonDigit(std::string_view value) {
    size_t i = 0;
    while (i < value.size() && IsDecimalDigit(value[i])) ++i;
    return i;
}

// The decimal number of a run of digits; what the standard conversion
// gives for it, saturating at INT32_MAX.
int32_t DigitsToInt32(std::string_view digits) {
    int64_t value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
        if (value > INT32_MAX) return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

void StoreText(std::string_view value, char* field, size_t limit) {
    const size_t n = value.size() < limit ? value.size() : limit;
    std::memcpy(field, value.data(), n);
    std::memset(field + n, 0, limit - n);
}

}  // namespace

FlagListReport ParseFlagList(std::string_view value, int32_t* field, const FlagName* table,
                             size_t count) {
    FlagListReport report;
    int32_t bits = *field;
    size_t start = 0;
    for (;;) {
        // A token runs to the next comma or to the end of the value; k
        // commas make k + 1 tokens, some of them empty.
        const void* comma = value.size() > start
                                ? std::memchr(value.data() + start, ',', value.size() - start)
                                : nullptr;
        const size_t stop =
            comma != nullptr ? static_cast<size_t>(static_cast<const char*>(comma) - value.data())
                             : value.size();
        size_t first = start;
        size_t last = stop;
        while (first < last && IsBlank(value[first])) ++first;
        while (last > first && IsBlank(value[last - 1])) --last;
        const size_t length = last - first;
        if (length != 0 && length <= kMaxFlagTokenLength) {
            const char* token = value.data() + first;
            bool matched = false;
            for (size_t row = 0; row < count; ++row) {
                const char* name = table[row].Name;
                // The token holds no NUL, so a shorter name differs before
                // its terminator and the name's length need not be known.
                if (std::strncmp(name, token, length) == 0 && name[length] == '\0') {
                    bits |= table[row].Bit;
                    matched = true;
                    break;
                }
            }
            if (matched) {
                ++report.names_matched;
            } else {
                ++report.names_unknown;
            }
        }
        if (comma == nullptr) break;
        start = stop + 1;
    }
    *field = bits;
    return report;
}

StoreReport StoreSysInfoValue(int row, std::string_view value, int32_t channel_index,
                              int32_t preset_index, SysInfo* record) {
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
        case ValueType::Version: {
            if (value.size() > kMaxVersionLength) {
                report.result = StoreResult::TooLong;
                return report;
            }
            const size_t bad = FirstNonDigit(value);
            if (bad != value.size()) {
                report.result = StoreResult::NotDigit;
                report.position = static_cast<uint16_t>(bad);
                return report;
            }
            // Major from the first two digits, minor from the next two.
            const size_t split = value.size() < 2 ? value.size() : 2;
            const int32_t major = DigitsToInt32(value.substr(0, split));
            const int32_t minor = DigitsToInt32(value.substr(split));
            record->CapVersion = major * 65536 + minor;
            report.result = StoreResult::Stored;
            return report;
        }
        case ValueType::FlagList: {
            int32_t* field = SysInfoIntegerField(row, channel_index, record);
            FlagListReport flags;
            switch (row) {
                case kVideoCodec:
                    flags = ParseFlagList(value, field, VideoCodecTable);
                    break;
                case kAudioCodec:
                    flags = ParseFlagList(value, field, AudioCodecTable);
                    break;
                default:
                    flags = ParseFlagList(value, field, StreamingProtocolTable);
                    break;
            }
            report.names_matched = flags.names_matched;
            report.names_unknown = flags.names_unknown;
            report.result =
                flags.names_matched != 0 ? StoreResult::Stored : StoreResult::NoFlagMatched;
            return report;
        }
        case ValueType::ModelKey:
            break;
    }
    report.result = StoreResult::NotStorable;
    return report;
}

}  // namespace kestrova
