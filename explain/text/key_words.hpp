// SPDX-License-Identifier: MIT
// The words for the keys of a system-information text, written once from
// the library's tables and constants: how a device writes each key, the
// format of its value, a version as major.minor. The key listing, the
// explanations and the generator of the system-information page share
// them, each setting them in its own form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kestrova.h"
#include "model_pass.hpp"
#include "store_sysinfo_value.hpp"
#include "sysinfo_key_table.hpp"

namespace kestrova::explain {

// "1 line", "2 lines": a count and what it counts, the one form of every
// count in the tool's sentences.
inline std::string Counted(size_t n, std::string_view one, std::string_view many) {
    std::string s = std::to_string(n);
    s += ' ';
    s += n == 1 ? one : many;
    return s;
}

// "4th": the character of the model that gives the channel count.
inline std::string ChannelDigitPlace() {
    static_assert(kChannelDigitOffset == 3, "the channel digit's place is written out here");
    return "4th";
}

// The numbers of a version as the record holds it (major << 16 | minor).
inline int32_t VersionMajor(int32_t v) {
    return v >> 16;
}
inline int32_t VersionMinor(int32_t v) {
    return v & 0xFFFF;
}

// A version as the record holds it, as "1.2".
inline std::string VersionText(int32_t v) {
    return std::to_string(VersionMajor(v)) + "." + std::to_string(VersionMinor(v));
}

// "up to 4 digits: 0102 is 1.2": what a version value is.
inline std::string VersionFormat() {
    return "up to " + std::to_string(kMaxVersionLength) + " digits: 0102 is " +
           VersionText(0x00010002);
}

// What a byte-order mark at a text's start does, for the sentences that
// name it: "... begins with " + kByteOrderMarkWords.
inline constexpr std::string_view kByteOrderMarkWords =
    "a UTF-8 byte-order mark (the bytes EF BB BF), which becomes part of the first key";

// What the names of a flag-list key stand for: "video codec", "audio
// codec" or "streaming protocol".
inline const char* FlagKindName(std::string_view key) {
    return key == "VideoCodec"   ? "video codec"
           : key == "AudioCodec" ? "audio codec"
                                 : "streaming protocol";
}

// The format of a key's value.
inline std::string ValueFormat(const SysInfoKey& k) {
    switch (k.ValueType) {
        case ValueType::ModelKey:
            return "the model, up to " + std::to_string(k.MaxLength) + " characters";
        case ValueType::Text:
            return "text, up to " + std::to_string(k.MaxLength) + " bytes";
        case ValueType::Integer:
            return "integer (digits 0 to 9 alone)";
        case ValueType::Version:
            return "version (" + VersionFormat() + ")";
        case ValueType::FlagList:
            return std::string("flag list of ") + FlagKindName(k.Name) + " names";
    }
    return {};
}

// The last channel digit ('F' for 16 channels) and preset digit.
inline constexpr char kLastChannelDigit = "0123456789ABCDEF"[KESTROVA_SYSINFO_CHANNELS - 1];
inline constexpr char kLastPresetDigit = '9';

// "0 to F" and "0 to 9": the digits of a channel and of a preset.
inline std::string ChannelDigits() {
    return std::string("0 to ") + kLastChannelDigit;
}
inline std::string PresetDigits() {
    return std::string("0 to ") + kLastPresetDigit;
}

// How a device writes a key: the first and last of its forms on a device
// of one channel and on one of several; each "last" is empty where there
// is one form, and several_first is empty for a key that no channel
// count changes.
struct KeyForms {
    std::string one_first, one_last;
    std::string several_first, several_last;
};

inline KeyForms FormsOf(const SysInfoKey& k) {
    const std::string n = k.Name;
    switch (k.MatchKind) {
        case KeyMatchKind::Exact:
            return {n, {}, {}, {}};
        case KeyMatchKind::PerChannel:
            return {n, {}, n + "0", n + kLastChannelDigit};
        case KeyMatchKind::ChannelPreset:
            return {n + "0", n + kLastPresetDigit, n + "0-0",
                    n + kLastChannelDigit + "-" + kLastPresetDigit};
    }
    return {n, {}, {}, {}};
}

}  // namespace kestrova::explain
