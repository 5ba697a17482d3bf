// SPDX-License-Identifier: MIT
// Values are converted as bytes: a text value is copied byte for byte (a
// double-byte character at the limit is cut after its first byte).
#include "store_sysinfo_value.hpp"

#include <cstddef>

#include "flag_list.hpp"
#include "sysinfo_table_checks.hpp"

namespace kestrova {
namespace {

using namespace store_detail;

using sysinfo_checks::EveryRowHasItsField;
using sysinfo_checks::TextRowFits;

// A text store never writes past its field: HostName and Location keep
// their last byte, a preset slot and RTSPAccessName may be filled to the end.
static_assert(TextRowFits(SysInfoKeyTable, kHostNameRow, sizeof(SysInfo::HostName)));
static_assert(TextRowFits(SysInfoKeyTable, kLocationRow, sizeof(SysInfo::Location[0])));
static_assert(TextRowFits(SysInfoKeyTable, kRTSPAccessNameRow, sizeof(SysInfo::RTSPAccessName)));
static_assert(TextRowFits(SysInfoKeyTable, kPresetRow, sizeof(SysInfo::Preset[0][0])));
static_assert(SysInfoKeyTable[kVideoCodecRow].ValueType == ValueType::FlagList &&
              SysInfoKeyTable[kAudioCodecRow].ValueType == ValueType::FlagList &&
              SysInfoKeyTable[kStreamingProtocolRow].ValueType == ValueType::FlagList);
static_assert(SysInfoKeyTable[kCapVersionRow].ValueType == ValueType::Version);

// Every row of the key pass has the field that its type writes.
static_assert(EveryRowHasItsField(SysInfoKeyTable),
              "a key row has no field of SysInfo to store into");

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
