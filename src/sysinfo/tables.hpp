// The constant tables that drive the system-information parser: the keys it
// recognises, how each is matched and stored, and the names of the flag
// bits. The row number of a key is its identity; the order is fixed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kestrova {

enum class ValueType : int32_t { ModelKey = -1, Text = 0, Integer = 1, Version = 2, FlagList = 3 };

enum class KeyMatchKind : int32_t { Exact = 0, PerChannel = 1, ChannelPreset = 2 };

inline constexpr size_t kKeyNameSize = 24;

struct SysInfoKey {
    char Name[kKeyNameSize];
    int32_t NameLength;
    int32_t IsNumeric;  // carried by the row, read by nothing
    ::kestrova::ValueType ValueType;
    KeyMatchKind MatchKind;
    int32_t MaxLength;  // bytes a Text store may write; -1 for other types
};
static_assert(sizeof(SysInfoKey) == 44, "a row is its name and five 32-bit columns");

// clang-format off
inline constexpr std::array<SysInfoKey, 17> SysInfoKeyTable{{
    {"Model",                 5,  0, ValueType::ModelKey, KeyMatchKind::Exact,         40},
    {"HostName",              8,  0, ValueType::Text,     KeyMatchKind::Exact,         32},
    {"Location",              8,  0, ValueType::Text,     KeyMatchKind::PerChannel,    32},
    {"CapVersion",            10, 1, ValueType::Version,  KeyMatchKind::Exact,         -1},
    {"Event",                 5,  1, ValueType::Integer,  KeyMatchKind::Exact,         -1},
    {"RTSPPort",              8,  1, ValueType::Integer,  KeyMatchKind::Exact,         -1},
    {"RTSPAccessName",        14, 0, ValueType::Text,     KeyMatchKind::Exact,         256},
    {"Preset",                6,  0, ValueType::Text,     KeyMatchKind::ChannelPreset, 32},
    {"PTZEnabled",            10, 1, ValueType::Integer,  KeyMatchKind::PerChannel,    -1},
    {"CameraNumber",          12, 1, ValueType::Integer,  KeyMatchKind::Exact,         -1},
    {"UartNumber",            10, 1, ValueType::Integer,  KeyMatchKind::Exact,         -1},
    {"DINumber",              8,  1, ValueType::Integer,  KeyMatchKind::Exact,         -1},
    {"DONumber",              8,  1, ValueType::Integer,  KeyMatchKind::Exact,         -1},
    {"VideoCodec",            10, 1, ValueType::FlagList, KeyMatchKind::Exact,         -1},
    {"AudioCodec",            10, 1, ValueType::FlagList, KeyMatchKind::Exact,         -1},
    {"MotionDetectionMethod", 21, 1, ValueType::Integer,  KeyMatchKind::Exact,         -1},
    {"StreamingProtocol",     17, 1, ValueType::FlagList, KeyMatchKind::Exact,         -1},
}};
// clang-format on

inline constexpr int kModelKeyRow = 0;

struct FlagName {
    const char* Name;
    int32_t Bit;
};

// The codec bits, also those of ServerParam's VideoCodec and AudioCodec.
inline constexpr std::array<FlagName, 3> VideoCodecTable{{
    {"JPEG", 1},
    {"H263", 2},
    {"MP4V", 4},
}};

// The audio bits start at 256; "GAMR" stands before "AAC4".
inline constexpr std::array<FlagName, 4> AudioCodecTable{{
    {"G722", 0x100},
    {"G729", 0x200},
    {"GAMR", 0x800},
    {"AAC4", 0x400},
}};

inline constexpr std::array<FlagName, 13> StreamingProtocolTable{{
    {"SG_JPEG_HTTP", 1 << 0},
    {"MP_MJPEG_HTTP", 1 << 1},
    {"3000_V_HTTP", 1 << 2},
    {"3000_AV_TCP", 1 << 3},
    {"3000_AV_UDP", 1 << 4},
    {"6000_AV_HTTP", 1 << 5},
    {"6000_AV_UDP", 1 << 6},
    {"6000_TALK_HTTP", 1 << 7},
    {"RTSP_RTP_UDP", 1 << 8},
    {"RTSP_RTP_TCP", 1 << 9},
    {"RTSP_RTP_HTTP", 1 << 10},
    {"RTSP_RTP_MCAST", 1 << 11},
    {"RTP_MCAST", 1 << 12},
}};

// A flag token longer than this after trimming matches nothing.
inline constexpr size_t kMaxFlagTokenLength = 18;

}  // namespace kestrova
