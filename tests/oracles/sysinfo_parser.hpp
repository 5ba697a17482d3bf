// SPDX-License-Identifier: MIT
// A second system-information parser, written out plainly: a 300-byte line
// buffer, a 25-byte key and a 300-byte value for every line, both passes
// over the whole text, every key tried against a table of its own. The
// differential test holds the library's parser to it byte for byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "kestrova.h"
#include "model_tables.hpp"
#include "text_rules.hpp"

namespace kestrova::oracle {

// Limits of the text, as a device sees them.
inline constexpr size_t kLineCapacity = 299;  // a line this long or longer is skipped whole
inline constexpr size_t kKeyCapacity = 24;    // a longer key matches nothing
inline constexpr size_t kValueCapacity = 300;
inline constexpr size_t kModelCapacity = sizeof(SysInfo::Model) - 1;  // 40
inline constexpr size_t kFlagNameCapacity = 16;  // a longer flag name matches nothing
inline constexpr size_t kVersionDigits = 4;      // two of major, two of minor
inline constexpr char kModelKey[] = "Model";

// What a key's value is read as.
enum class ValueKind { Text, Integer, Version, FlagList };

// How a key is written: bare, with a hex channel digit on a device with
// two channels or more, or with a channel and preset.
enum class KeyForm { Bare, PerChannel, ChannelPreset };

struct PlainFlag {
    const char* name;
    int32_t bit;
};

inline constexpr PlainFlag kVideoFlags[] = {{"JPEG", 1}, {"H263", 2}, {"MP4V", 4}};
inline constexpr PlainFlag kAudioFlags[] = {
    {"G722", 256}, {"G729", 512}, {"AAC4", 1024}, {"GAMR", 2048}};
inline constexpr PlainFlag kStreamingFlags[] = {
    {"SG_JPEG_HTTP", 1},   {"MP_MJPEG_HTTP", 2},  {"3000_V_HTTP", 4},      {"3000_AV_TCP", 8},
    {"3000_AV_UDP", 16},   {"6000_AV_HTTP", 32},  {"6000_AV_UDP", 64},     {"6000_TALK_HTTP", 128},
    {"RTSP_RTP_UDP", 256}, {"RTSP_RTP_TCP", 512}, {"RTSP_RTP_HTTP", 1024}, {"RTSP_RTP_MCAST", 2048},
    {"RTP_MCAST", 4096}};

using TextField = char* (*)(SysInfo& record, size_t channel, size_t preset);
using NumberField = int32_t* (*)(SysInfo& record, size_t channel);

struct PlainKey {
    const char* name;
    ValueKind kind;
    KeyForm form;
    size_t text_width = 0;  // bytes a text store writes
    TextField text = nullptr;
    NumberField number = nullptr;  // integers, the version and flag lists
    const PlainFlag* flags = nullptr;
    size_t flag_count = 0;
};

// Every key but Model, which only the model pass reads, in the order in
// which a key is tried: the first key that begins the text's key decides.
inline constexpr std::array<PlainKey, 16> kPlainKeys{{
    {"HostName", ValueKind::Text, KeyForm::Bare, 32,
     [](SysInfo& record, size_t, size_t) -> char* { return record.HostName; }},
    {"Location", ValueKind::Text, KeyForm::PerChannel, 32,
     [](SysInfo& record, size_t channel, size_t) -> char* { return record.Location[channel]; }},
    {"CapVersion", ValueKind::Version, KeyForm::Bare, 0, nullptr,
     [](SysInfo& record, size_t) { return &record.CapVersion; }},
    {"Event", ValueKind::Integer, KeyForm::Bare, 0, nullptr,
     [](SysInfo& record, size_t) { return &record.Event; }},
    {"RTSPPort", ValueKind::Integer, KeyForm::Bare, 0, nullptr,
     [](SysInfo& record, size_t) { return &record.RTSPPort; }},
    {"RTSPAccessName", ValueKind::Text, KeyForm::Bare, 256,
     [](SysInfo& record, size_t, size_t) -> char* { return record.RTSPAccessName; }},
    {"Preset", ValueKind::Text, KeyForm::ChannelPreset, 32,
     [](SysInfo& record, size_t channel, size_t preset) -> char* {
         return record.Preset[channel][preset];
     }},
    {"PTZEnabled", ValueKind::Integer, KeyForm::PerChannel, 0, nullptr,
     [](SysInfo& record, size_t channel) { return &record.PTZEnabled[channel]; }},
    {"CameraNumber", ValueKind::Integer, KeyForm::Bare, 0, nullptr,
     [](SysInfo& record, size_t) { return &record.CameraNumber; }},
    {"UartNumber", ValueKind::Integer, KeyForm::Bare, 0, nullptr,
     [](SysInfo& record, size_t) { return &record.UartNumber; }},
    {"DINumber", ValueKind::Integer, KeyForm::Bare, 0, nullptr,
     [](SysInfo& record, size_t) { return &record.DINumber; }},
    {"DONumber", ValueKind::Integer, KeyForm::Bare, 0, nullptr,
     [](SysInfo& record, size_t) { return &record.DONumber; }},
    {"VideoCodec", ValueKind::FlagList, KeyForm::Bare, 0, nullptr,
     [](SysInfo& record, size_t) { return &record.VideoCodec; }, kVideoFlags,
     std::size(kVideoFlags)},
    {"AudioCodec", ValueKind::FlagList, KeyForm::Bare, 0, nullptr,
     [](SysInfo& record, size_t) { return &record.AudioCodec; }, kAudioFlags,
     std::size(kAudioFlags)},
    {"MotionDetectionMethod", ValueKind::Integer, KeyForm::Bare, 0, nullptr,
     [](SysInfo& record, size_t) { return &record.MotionDetectionMethod; }},
    {"StreamingProtocol", ValueKind::FlagList, KeyForm::Bare, 0, nullptr,
     [](SysInfo& record, size_t) { return &record.StreamingProtocol; }, kStreamingFlags,
     std::size(kStreamingFlags)},
}};

inline bool IsBlank(char character) {
    return character == ' ' || character == '\t';
}

inline bool IsDecimalDigit(char character) {
    return character >= '0' && character <= '9';
}

inline constexpr int kNoHexDigit = -1;

inline int HexDigitValue(char character) {
    if (character >= '0' && character <= '9') return character - '0';
    if (character >= 'A' && character <= 'F') return character - 'A' + 10;
    if (character >= 'a' && character <= 'f') return character - 'a' + 10;
    return kNoHexDigit;
}

struct PlainLine {
    char key[kKeyCapacity + 1];
    char value[kValueCapacity];
};

// Reads the line that starts at position into buffer and moves position past
// its CR or LF (a terminator is not passed). Whether the line is short
// enough to use.
inline bool ReadPlainLine(const char* text, size_t& position, char* buffer) {
    size_t stored = 0;
    for (;;) {
        const char character = text[position];
        if (character == '\r' || character == '\n') {
            ++position;
            break;
        }
        if (character == '\0') break;
        ++position;
        if (stored < kLineCapacity) buffer[stored++] = character;
    }
    if (stored == kLineCapacity) return false;
    buffer[stored] = '\0';
    return true;
}

// Splits a line at its first equals sign into a trimmed key and value. A
// key of no or too many characters is left empty. False for a line without
// an equals sign, and for a value that is only blanks.
inline bool SplitPlainLine(const char* line, PlainLine& split) {
    std::memset(&split, 0, sizeof split);
    const char* equals = std::strchr(line, '=');
    if (equals == nullptr) return false;
    const char* key_start = line;
    const char* key_end = equals;
    while (key_start < key_end && IsBlank(*key_start)) ++key_start;
    while (key_end > key_start && IsBlank(key_end[-1])) --key_end;
    const auto key_length = static_cast<size_t>(key_end - key_start);
    if (key_length >= 1 && key_length <= kKeyCapacity) {
        std::memcpy(split.key, key_start, key_length);
    }
    const char* value_start = equals + 1;
    const char* value_end = line + std::strlen(line);
    if (value_start == value_end) return true;
    while (value_start < value_end && IsBlank(*value_start)) ++value_start;
    if (value_start == value_end) return false;
    while (value_end > value_start && IsBlank(value_end[-1])) --value_end;
    std::memcpy(split.value, value_start, static_cast<size_t>(value_end - value_start));
    return true;
}

// The model pass for one Model value: a long prefix stands for its model
// code and keeps what follows it; another value of at most 40 characters
// is kept whole. Gives the channel count that the model's 4th character
// announces as a hex digit, 1 for any other character.
inline int ApplyPlainModel(const CodePage& page, const char* value, SysInfo& record) {
    const size_t value_length = std::strlen(value);
    bool written = false;
    for (const ModelPrefix& prefix : ModelPrefixTable) {
        const size_t prefix_length = std::strlen(prefix.LongPrefix);
        if (!PlainPrefixEquals(page, prefix.LongPrefix, value, prefix_length)) continue;
        const size_t model_length = std::strlen(prefix.ShortModel);
        std::memset(record.Model, 0, sizeof record.Model);
        std::memcpy(record.Model, prefix.ShortModel, model_length);
        size_t tail = value_length > prefix_length ? value_length - prefix_length : 0;
        if (tail > kModelCapacity - model_length) tail = kModelCapacity - model_length;
        std::memcpy(record.Model + model_length, value + prefix_length, tail);
        written = true;
        break;
    }
    if (!written && value_length <= kModelCapacity) {
        std::memset(record.Model, 0, sizeof record.Model);
        std::memcpy(record.Model, value, value_length);
    }
    constexpr size_t kChannelCharacter = 3;
    const int digit = HexDigitValue(record.Model[kChannelCharacter]);
    return digit != kNoHexDigit ? digit : 1;
}

// Decimal digits to a number, saturating at the 32-bit maximum.
inline int32_t PlainDigits(const char* digits, size_t count) {
    int64_t value = 0;
    for (size_t index = 0; index < count; ++index) {
        value = value * 10 + (digits[index] - '0');
        if (value > INT32_MAX) value = int64_t{INT32_MAX} + 1;  // stays above the maximum
    }
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

// Adds the bit of every known name of a comma-separated list.
inline void AddPlainFlags(const char* value, int32_t& field, const PlainFlag* flags,
                          size_t flag_count) {
    const char* token = value;
    for (;;) {
        const char* comma = std::strchr(token, ',');
        const char* token_end = comma != nullptr ? comma : token + std::strlen(token);
        const char* token_start = token;
        while (token_start < token_end && IsBlank(*token_start)) ++token_start;
        while (token_end > token_start && IsBlank(token_end[-1])) --token_end;
        const auto length = static_cast<size_t>(token_end - token_start);
        if (length >= 1 && length <= kFlagNameCapacity) {
            char name[kFlagNameCapacity + 1] = {};
            std::memcpy(name, token_start, length);
            for (size_t flag = 0; flag < flag_count; ++flag) {
                if (std::strcmp(name, flags[flag].name) == 0) {
                    field |= flags[flag].bit;
                    break;
                }
            }
        }
        if (comma == nullptr) break;
        token = comma + 1;
    }
}

inline bool AllDecimalDigits(const char* value) {
    for (; *value != '\0'; ++value) {
        if (!IsDecimalDigit(*value)) return false;
    }
    return true;
}

inline void StorePlainValue(const PlainKey& key, const char* value, size_t channel, size_t preset,
                            SysInfo& record) {
    const size_t value_length = std::strlen(value);
    switch (key.kind) {
        case ValueKind::Text: {
            char* field = key.text(record, channel, preset);
            size_t index = 0;
            for (; index < key.text_width && value[index] != '\0'; ++index) {
                field[index] = value[index];
            }
            for (; index < key.text_width; ++index) field[index] = '\0';
            return;
        }
        case ValueKind::Integer:
            if (!AllDecimalDigits(value)) return;
            *key.number(record, channel) = PlainDigits(value, value_length);
            return;
        case ValueKind::Version: {
            if (value_length > kVersionDigits || !AllDecimalDigits(value)) return;
            constexpr size_t kMajorDigits = 2;
            int32_t major = 0;
            int32_t minor = 0;
            if (value_length >= 1) {
                major = PlainDigits(value, value_length >= kMajorDigits ? kMajorDigits : 1);
            }
            if (value_length > kMajorDigits) {
                minor = PlainDigits(value + kMajorDigits, value_length - kMajorDigits);
            }
            *key.number(record, channel) = major * 65536 + minor;
            return;
        }
        case ValueKind::FlagList:
            AddPlainFlags(value, *key.number(record, channel), key.flags, key.flag_count);
            return;
    }
}

// Whether a key that begins with key.name takes this form on a device with
// channel_count channels; gives the channel and preset it selects.
inline bool MatchPlainKeyForm(const PlainKey& key, const char* text_key, int channel_count,
                              size_t& channel, size_t& preset) {
    const size_t name_length = std::strlen(key.name);
    const size_t key_length = std::strlen(text_key);
    channel = 0;
    switch (key.form) {
        case KeyForm::Bare:
            return key_length == name_length;
        case KeyForm::PerChannel:
            if (channel_count == 1) return key_length == name_length;
            if (channel_count >= 2 && key_length == name_length + 1 &&
                HexDigitValue(text_key[name_length]) != kNoHexDigit) {
                channel = static_cast<size_t>(HexDigitValue(text_key[name_length]));
                return true;
            }
            return false;
        case KeyForm::ChannelPreset:
            if (channel_count == 1 && key_length == name_length + 1 &&
                IsDecimalDigit(text_key[name_length])) {
                preset = static_cast<size_t>(text_key[name_length] - '0');
                return true;
            }
            if (channel_count >= 2 && key_length == name_length + 3 &&
                HexDigitValue(text_key[name_length]) != kNoHexDigit &&
                text_key[name_length + 1] == '-' && IsDecimalDigit(text_key[name_length + 2])) {
                channel = static_cast<size_t>(HexDigitValue(text_key[name_length]));
                preset = static_cast<size_t>(text_key[name_length + 2] - '0');
                return true;
            }
            return false;
    }
    return false;
}

// The parse: the defaults, the model pass over every line, then every other
// key over every line.
inline void ParsePlainly(const CodePage& page, const char* text, SysInfo& record) {
    for (int32_t& enabled : record.PTZEnabled) enabled = -1;
    record.CapVersion = -1;
    record.Event = -1;
    record.CameraNumber = 1;
    record.VideoCodec = 0;
    record.AudioCodec = 0;
    record.MotionDetectionMethod = 1;
    record.StreamingProtocol = 0;
    if (text[0] == '\0') return;

    char line[kLineCapacity + 1] = {};
    PlainLine split;
    int channel_count = 0;  // no Model line: no per-channel key is taken
    for (size_t position = 0; text[position] != '\0';) {
        if (!ReadPlainLine(text, position, line)) continue;
        if (!SplitPlainLine(line, split)) continue;
        if (std::strcmp(split.key, kModelKey) == 0) {
            channel_count = ApplyPlainModel(page, split.value, record);
        }
    }
    for (size_t position = 0; text[position] != '\0';) {
        if (!ReadPlainLine(text, position, line)) continue;
        if (!SplitPlainLine(line, split)) continue;
        const PlainKey* matched = nullptr;
        for (const PlainKey& key : kPlainKeys) {
            if (std::strncmp(split.key, key.name, std::strlen(key.name)) == 0) {
                matched = &key;
                break;
            }
        }
        if (matched == nullptr) continue;
        size_t channel = 0;
        size_t preset = 0;
        if (!MatchPlainKeyForm(*matched, split.key, channel_count, channel, preset)) continue;
        StorePlainValue(*matched, split.value, channel, preset, record);
    }
}

}  // namespace kestrova::oracle
