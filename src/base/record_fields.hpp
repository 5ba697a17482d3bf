// SPDX-License-Identifier: MIT
// The two records that hosts read by position, field by field: each
// field's name, byte offset, size and kind, in declaration order. The
// offsets are the host's interface and are written here as numbers; the
// checks below hold them against what the compiler lays out, and require
// the fields to cover each record end to end, so a field added to the
// header and not here does not build. The tool prints records from these
// tables and the layout tests compare them with a C compiler's view; the
// library build compiles this file (record_fields.cpp), so a library-only
// build runs the checks too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kestrova.h"

namespace kestrova {

enum class FieldKind : uint8_t {
    Text,                   // 8-bit text, NUL-terminated or filling its bytes
    Path,                   // a request path; empty: the family offers no such request
    Integer,                // int32
    Version,                // int32: major * 65536 + minor
    VideoCodecMask,         // int32: bits of VideoCodecTable
    AudioCodecMask,         // int32: bits of AudioCodecTable
    StreamingProtocolMask,  // int32: bits of StreamingProtocolTable
    Reserved,               // never written
};

// A field of count elements (one per channel, or one per value of a list),
// each of slots elements (one per preset): size bytes in all.
struct RecordField {
    std::string_view name;
    size_t offset;
    size_t size;
    FieldKind kind;
    uint8_t count = 1;
    uint8_t slots = 1;

    [[nodiscard]] constexpr size_t elements() const { return size_t{count} * slots; }
    [[nodiscard]] constexpr size_t element_size() const { return size / elements(); }
};

inline constexpr uint8_t kChannels = KESTROVA_SYSINFO_CHANNELS;
inline constexpr uint8_t kPresetSlots = KESTROVA_SYSINFO_PRESET_SLOTS;

inline constexpr std::array<RecordField, 20> kServerParamFields = {{
    {"Name", 0, 40, FieldKind::Text},
    {"CameraNumber", 40, 4, FieldKind::Integer},
    {"UartNumber", 44, 4, FieldKind::Integer},
    {"DINumber", 48, 4, FieldKind::Integer},
    {"DONumber", 52, 4, FieldKind::Integer},
    {"VideoCodec", 56, 4, FieldKind::VideoCodecMask},
    {"AudioCodec", 60, 4, FieldKind::AudioCodecMask},
    {"VideoPath", 64, 40, FieldKind::Path},
    {"DownstreamPath", 104, 40, FieldKind::Path},
    {"UpstreamPath", 144, 40, FieldKind::Path},
    {"QuadPath", 184, 40, FieldKind::Path},
    {"CameraControlPath", 224, 40, FieldKind::Path},
    {"RecallPath", 264, 40, FieldKind::Path},
    {"PresetPath", 304, 40, FieldKind::Path},
    {"GetDIPath", 344, 40, FieldKind::Path},
    {"SetDOPath", 384, 40, FieldKind::Path},
    {"SendDataPath", 424, 40, FieldKind::Path},
    {"FamilyCode", 464, 4, FieldKind::Integer},
    {"FamilyText", 468, 12, FieldKind::Text},
    {"FamilyValue", 480, 16, FieldKind::Integer, 4},
}};

inline constexpr std::array<RecordField, 18> kSysInfoFields = {{
    {"Model", 0, 41, FieldKind::Text},
    {"HostName", 41, 33, FieldKind::Text},
    {"Location", 74, 16 * 33, FieldKind::Text, kChannels},
    {"Preset", 602, 16 * 20 * 32, FieldKind::Text, kChannels, kPresetSlots},
    {"RTSPAccessName", 10842, 256, FieldKind::Text},
    {"Reserved", 11098, 2, FieldKind::Reserved},
    {"PTZEnabled", 11100, 16 * 4, FieldKind::Integer, kChannels},
    {"CapVersion", 11164, 4, FieldKind::Version},
    {"Event", 11168, 4, FieldKind::Integer},
    {"RTSPPort", 11172, 4, FieldKind::Integer},
    {"CameraNumber", 11176, 4, FieldKind::Integer},
    {"UartNumber", 11180, 4, FieldKind::Integer},
    {"DINumber", 11184, 4, FieldKind::Integer},
    {"DONumber", 11188, 4, FieldKind::Integer},
    {"VideoCodec", 11192, 4, FieldKind::VideoCodecMask},
    {"AudioCodec", 11196, 4, FieldKind::AudioCodecMask},
    {"MotionDetectionMethod", 11200, 4, FieldKind::Integer},
    {"StreamingProtocol", 11204, 4, FieldKind::StreamingProtocolMask},
}};

namespace record_fields_detail {

constexpr bool IsNumber(FieldKind kind) {
    return kind != FieldKind::Text && kind != FieldKind::Path && kind != FieldKind::Reserved;
}

// Each field begins where the one before it ends, the last ends with the
// record, every element divides its field evenly and every number is an
// int32.
template <size_t N>
constexpr bool CoversRecord(const std::array<RecordField, N>& fields, size_t record_size) {
    size_t at = 0;
    for (const RecordField& f : fields) {
        if (f.offset != at || f.size == 0 || f.elements() == 0) return false;
        if (f.size % f.elements() != 0) return false;
        if (IsNumber(f.kind) && f.element_size() != sizeof(int32_t)) return false;
        at = f.offset + f.size;
    }
    return at == record_size;
}

}  // namespace record_fields_detail

// The index of the field called name; the size of the table for none.
template <size_t N>
constexpr size_t FieldIndex(const std::array<RecordField, N>& fields, std::string_view name) {
    for (size_t i = 0; i < N; ++i) {
        if (fields[i].name == name) return i;
    }
    return N;
}

static_assert(record_fields_detail::CoversRecord(kServerParamFields, sizeof(ServerParam)));
static_assert(record_fields_detail::CoversRecord(kSysInfoFields, sizeof(SysInfo)));

}  // namespace kestrova

// The table against the compiler's layout: a field listed at the wrong
// place or with the wrong size fails here, by name.
#define KESTROVA_FIELD_MATCHES(table, record, field)                                   \
    (table[::kestrova::FieldIndex(table, #field)].offset == offsetof(record, field) && \
     table[::kestrova::FieldIndex(table, #field)].size == sizeof(record::field))

static_assert(KESTROVA_FIELD_MATCHES(kestrova::kServerParamFields, ServerParam, Name));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kServerParamFields, ServerParam, CameraNumber));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kServerParamFields, ServerParam, UartNumber));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kServerParamFields, ServerParam, DINumber));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kServerParamFields, ServerParam, DONumber));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kServerParamFields, ServerParam, VideoCodec));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kServerParamFields, ServerParam, AudioCodec));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kServerParamFields, ServerParam, VideoPath));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kServerParamFields, ServerParam, DownstreamPath));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kServerParamFields, ServerParam, UpstreamPath));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kServerParamFields, ServerParam, QuadPath));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kServerParamFields, ServerParam, CameraControlPath));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kServerParamFields, ServerParam, RecallPath));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kServerParamFields, ServerParam, PresetPath));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kServerParamFields, ServerParam, GetDIPath));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kServerParamFields, ServerParam, SetDOPath));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kServerParamFields, ServerParam, SendDataPath));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kServerParamFields, ServerParam, FamilyCode));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kServerParamFields, ServerParam, FamilyText));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kServerParamFields, ServerParam, FamilyValue));

static_assert(KESTROVA_FIELD_MATCHES(kestrova::kSysInfoFields, SysInfo, Model));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kSysInfoFields, SysInfo, HostName));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kSysInfoFields, SysInfo, Location));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kSysInfoFields, SysInfo, Preset));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kSysInfoFields, SysInfo, RTSPAccessName));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kSysInfoFields, SysInfo, Reserved));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kSysInfoFields, SysInfo, PTZEnabled));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kSysInfoFields, SysInfo, CapVersion));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kSysInfoFields, SysInfo, Event));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kSysInfoFields, SysInfo, RTSPPort));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kSysInfoFields, SysInfo, CameraNumber));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kSysInfoFields, SysInfo, UartNumber));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kSysInfoFields, SysInfo, DINumber));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kSysInfoFields, SysInfo, DONumber));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kSysInfoFields, SysInfo, VideoCodec));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kSysInfoFields, SysInfo, AudioCodec));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kSysInfoFields, SysInfo, MotionDetectionMethod));
static_assert(KESTROVA_FIELD_MATCHES(kestrova::kSysInfoFields, SysInfo, StreamingProtocol));
