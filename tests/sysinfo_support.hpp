// SPDX-License-Identifier: MIT
// Helpers for the system-information parser tests: records filled with a
// marker byte, parses through the export, and byte-exact comparisons that
// name the first offsets that differ.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "kestrova.h"
#include "record_fields.hpp"

namespace kestrova::testing {

// The byte a host might have left in its record; every test that checks
// "untouched" fills the record with it first.
inline constexpr unsigned char kHostByte = 0x55;

inline SysInfo FilledRecord(unsigned char byte = kHostByte) {
    SysInfo r;
    std::memset(&r, byte, sizeof r);
    return r;
}

inline SysInfo Parse(const std::string& text, unsigned char fill = kHostByte) {
    SysInfo r = FilledRecord(fill);
    EXPECT_EQ(Kestrova_ParseSysInfo(text.c_str(), &r), KESTROVA_STATUS_OK);
    return r;
}

inline const unsigned char* Bytes(const SysInfo& r) {
    return reinterpret_cast<const unsigned char*>(&r);
}

inline ::testing::AssertionResult SameRecord(const SysInfo& expected, const SysInfo& actual) {
    std::string diffs;
    int shown = 0;
    int total = 0;
    for (size_t i = 0; i < sizeof(SysInfo); ++i) {
        if (Bytes(expected)[i] == Bytes(actual)[i]) continue;
        ++total;
        if (shown++ < 8) {
            diffs += " @" + std::to_string(i) + ": expected " + std::to_string(Bytes(expected)[i]) +
                     ", got " + std::to_string(Bytes(actual)[i]) + ";";
        }
    }
    if (total == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << total << " bytes differ:" << diffs;
}

// Bytes written at one offset of the record.
struct Patch {
    size_t offset;
    std::string bytes;
};

inline std::string Int32Bytes(int32_t v) {
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}

// text padded with NUL bytes to width.
inline std::string Padded(const std::string& text, size_t width) {
    std::string s = text;
    s.resize(width, '\0');
    return s;
}

inline void Apply(SysInfo& r, const std::vector<Patch>& patches) {
    for (const Patch& p : patches) {
        std::memcpy(reinterpret_cast<unsigned char*>(&r) + p.offset, p.bytes.data(),
                    p.bytes.size());
    }
}

// Record offsets, as a host reads them: from the field table, which the
// compilers' layouts are checked against (sysinfo_layout_test).
inline constexpr size_t FieldAt(std::string_view name) {
    return kSysInfoFields[FieldIndex(kSysInfoFields, name)].offset;
}
// Element (channel, slot) of a per-channel or preset field.
inline constexpr size_t ElementAt(std::string_view name, size_t channel, size_t slot = 0) {
    const RecordField& f = kSysInfoFields[FieldIndex(kSysInfoFields, name)];
    return f.offset + (channel * f.slots + slot) * f.element_size();
}
inline constexpr size_t kModelAt = FieldAt("Model");
inline constexpr size_t kHostNameAt = FieldAt("HostName");
inline constexpr size_t LocationAt(size_t c) {
    return ElementAt("Location", c);
}
inline constexpr size_t PresetAt(size_t c, size_t p) {
    return ElementAt("Preset", c, p);
}
inline constexpr size_t kRTSPAccessNameAt = FieldAt("RTSPAccessName");
inline constexpr size_t PTZEnabledAt(size_t c) {
    return ElementAt("PTZEnabled", c);
}
inline constexpr size_t kCapVersionAt = FieldAt("CapVersion");
inline constexpr size_t kEventAt = FieldAt("Event");
inline constexpr size_t kRTSPPortAt = FieldAt("RTSPPort");
inline constexpr size_t kCameraNumberAt = FieldAt("CameraNumber");
inline constexpr size_t kUartNumberAt = FieldAt("UartNumber");
inline constexpr size_t kDINumberAt = FieldAt("DINumber");
inline constexpr size_t kDONumberAt = FieldAt("DONumber");
inline constexpr size_t kVideoCodecAt = FieldAt("VideoCodec");
inline constexpr size_t kAudioCodecAt = FieldAt("AudioCodec");
inline constexpr size_t kMotionDetectionMethodAt = FieldAt("MotionDetectionMethod");
inline constexpr size_t kStreamingProtocolAt = FieldAt("StreamingProtocol");

}  // namespace kestrova::testing
