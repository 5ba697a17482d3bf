// SPDX-License-Identifier: MIT
// Values are converted as bytes: a text value is copied byte for byte (a
// double-byte character at the limit is cut after its first byte).
#include "store_sysinfo_value.hpp"

#include <cstddef>

#include "flag_list.hpp"

namespace kestrova {
namespace {

using namespace store_detail;

constexpr bool TextRowFits(int row, size_t field_size) {
    const SysInfoKey& key = SysInfoKeyTable[static_cast<size_t>(row)];
    return key.ValueType == ValueType::Text && key.MaxLength > 0 &&
           static_cast<size_t>(key.MaxLength) <= field_size;
}

// A text store never writes past its field: HostName and Location keep
// their last byte, a preset slot and RTSPAccessName may be filled to the end.
static_assert(TextRowFits(kHostNameRow, sizeof(SysInfo::HostName)));
static_assert(TextRowFits(kLocationRow, sizeof(SysInfo::Location[0])));
static_assert(TextRowFits(kRTSPAccessNameRow, sizeof(SysInfo::RTSPAccessName)));
static_assert(TextRowFits(kPresetRow, sizeof(SysInfo::Preset[0][0])));
static_assert(SysInfoKeyTable[kVideoCodecRow].ValueType == ValueType::FlagList &&
              SysInfoKeyTable[kAudioCodecRow].ValueType == ValueType::FlagList &&
              SysInfoKeyTable[kStreamingProtocolRow].ValueType == ValueType::FlagList);
static_assert(SysInfoKeyTable[kCapVersionRow].ValueType == ValueType::Version);

// Every row of the key pass has the field that its type writes: a Text row
// a text field, an Integer or FlagList row an integer. A row added to the
// table without its field in SysInfoTextField or SysInfoIntegerField would
// otherwise be stored through a null pointer.
constexpr bool EveryRowHasItsField() {
    SysInfo record{};
    for (size_t row = 1; row < SysInfoKeyTable.size(); ++row) {
        const int r = static_cast<int>(row);
        switch (SysInfoKeyTable[row].ValueType) {
            case ValueType::Text:
                if (SysInfoTextField(r, 0, 0, &record) == nullptr) return false;
                break;
            case ValueType::Integer:
            case ValueType::FlagList:
                if (SysInfoIntegerField(r, 0, &record) == nullptr) return false;
                break;
            case ValueType::Version:
                if (r != kCapVersionRow) return false;
                break;
            case ValueType::ModelKey:
                return false;
        }
    }
    return true;
}
static_assert(EveryRowHasItsField(), "a key row has no field of SysInfo to store into");

}  // namespace

StoreReport StoreVersionValue(std::string_view value, SysInfo* record) {
    StoreReport report;
    if (value.size() > kMaxVersionLength) {
        report.result = StoreResult::TooLong;
        return report;
    }
    if (!AllDigits(value, report)) return report;
    // Major from the first two digits, minor from the next two.
    const size_t split = value.size() < 2 ? value.size() : 2;
    const int32_t major = DigitsToInt32(std::string_view(value.data(), split));
    const int32_t minor =
        DigitsToInt32(std::string_view(value.data() + split, value.size() - split));
    record->CapVersion = major * 65536 + minor;
    report.result = StoreResult::Stored;
    return report;
}

StoreReport StoreFlagListValue(int row, std::string_view value, SysInfo* record) {
    StoreReport report;
    int32_t* field = SysInfoIntegerField(row, 0, record);  // no flag list is per channel
    FlagListReport flags;
    switch (row) {
        case kVideoCodecRow:
            flags = ParseFlagList(value, field, kVideoFlags);
            break;
        case kAudioCodecRow:
            flags = ParseFlagList(value, field, kAudioFlags);
            break;
        default:
            flags = ParseFlagList(value, field, kStreamingFlags);
            break;
    }
    report.names_matched = flags.names_matched;
    report.names_unknown = flags.names_unknown;
    report.result = flags.names_matched != 0 ? StoreResult::Stored : StoreResult::NoFlagMatched;
    return report;
}

}  // namespace kestrova
