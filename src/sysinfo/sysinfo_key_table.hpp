// SPDX-License-Identifier: MIT
// The keys that the system-information parser recognises: how each is
// matched and stored. The row number of a key is its identity, named by
// SysInfoRow; the order is fixed, and every row's name is checked against
// its identity when the library is built.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "table_text.hpp"

namespace kestrova {

enum class ValueType : int32_t { ModelKey = -1, Text = 0, Integer = 1, Version = 2, FlagList = 3 };

enum class KeyMatchKind : int32_t { Exact = 0, PerChannel = 1, ChannelPreset = 2 };

// A trimmed key of more characters than this matches no row; a row's name
// is shorter, with its terminator in the field.
inline constexpr size_t kMaxSysInfoKeyLength = 24;

struct SysInfoKey {
    char Name[kMaxSysInfoKeyLength];
    int32_t NameLength;
    ::kestrova::ValueType ValueType;
    KeyMatchKind MatchKind;
    int32_t MaxLength;  // bytes a Text store may write; -1 for other types
};

// The rows of SysInfoKeyTable, which choose the field.
enum SysInfoRow : int {
    kModelKeyRow = 0,
    kHostNameRow = 1,
    kLocationRow = 2,
    kCapVersionRow = 3,
    kEventRow = 4,
    kRTSPPortRow = 5,
    kRTSPAccessNameRow = 6,
    kPresetRow = 7,
    kPTZEnabledRow = 8,
    kCameraNumberRow = 9,
    kUartNumberRow = 10,
    kDINumberRow = 11,
    kDONumberRow = 12,
    kVideoCodecRow = 13,
    kAudioCodecRow = 14,
    kMotionDetectionMethodRow = 15,
    kStreamingProtocolRow = 16,
};

// clang-format off
inline constexpr std::array<SysInfoKey, 17> SysInfoKeyTable{{
    {"Model",                 5,  ValueType::ModelKey, KeyMatchKind::Exact,         40},
    {"HostName",              8,  ValueType::Text,     KeyMatchKind::Exact,         32},
    {"Location",              8,  ValueType::Text,     KeyMatchKind::PerChannel,    32},
    {"CapVersion",            10, ValueType::Version,  KeyMatchKind::Exact,         -1},
    {"Event",                 5,  ValueType::Integer,  KeyMatchKind::Exact,         -1},
    {"RTSPPort",              8,  ValueType::Integer,  KeyMatchKind::Exact,         -1},
    {"RTSPAccessName",        14, ValueType::Text,     KeyMatchKind::Exact,         256},
    {"Preset",                6,  ValueType::Text,     KeyMatchKind::ChannelPreset, 32},
    {"PTZEnabled",            10, ValueType::Integer,  KeyMatchKind::PerChannel,    -1},
    {"CameraNumber",          12, ValueType::Integer,  KeyMatchKind::Exact,         -1},
    {"UartNumber",            10, ValueType::Integer,  KeyMatchKind::Exact,         -1},
    {"DINumber",              8,  ValueType::Integer,  KeyMatchKind::Exact,         -1},
    {"DONumber",              8,  ValueType::Integer,  KeyMatchKind::Exact,         -1},
    {"VideoCodec",            10, ValueType::FlagList, KeyMatchKind::Exact,         -1},
    {"AudioCodec",            10, ValueType::FlagList, KeyMatchKind::Exact,         -1},
    {"MotionDetectionMethod", 21, ValueType::Integer,  KeyMatchKind::Exact,         -1},
    {"StreamingProtocol",     17, ValueType::FlagList, KeyMatchKind::Exact,         -1},
}};
// clang-format on

constexpr bool RowIsNamed(SysInfoRow row, const char* name) {
    return TableTextsEqual(SysInfoKeyTable[static_cast<size_t>(row)].Name, name);
}
static_assert(RowIsNamed(kModelKeyRow, "Model"));
static_assert(RowIsNamed(kHostNameRow, "HostName"));
static_assert(RowIsNamed(kLocationRow, "Location"));
static_assert(RowIsNamed(kCapVersionRow, "CapVersion"));
static_assert(RowIsNamed(kEventRow, "Event"));
static_assert(RowIsNamed(kRTSPPortRow, "RTSPPort"));
static_assert(RowIsNamed(kRTSPAccessNameRow, "RTSPAccessName"));
static_assert(RowIsNamed(kPresetRow, "Preset"));
static_assert(RowIsNamed(kPTZEnabledRow, "PTZEnabled"));
static_assert(RowIsNamed(kCameraNumberRow, "CameraNumber"));
static_assert(RowIsNamed(kUartNumberRow, "UartNumber"));
static_assert(RowIsNamed(kDINumberRow, "DINumber"));
static_assert(RowIsNamed(kDONumberRow, "DONumber"));
static_assert(RowIsNamed(kVideoCodecRow, "VideoCodec"));
static_assert(RowIsNamed(kAudioCodecRow, "AudioCodec"));
static_assert(RowIsNamed(kMotionDetectionMethodRow, "MotionDetectionMethod"));
static_assert(RowIsNamed(kStreamingProtocolRow, "StreamingProtocol"));
static_assert(SysInfoKeyTable.size() == kStreamingProtocolRow + 1, "every row has its identity");

}  // namespace kestrova
