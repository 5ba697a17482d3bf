// SPDX-License-Identifier: MIT
// Compile-time checks over the model tables (asserted in model_tables.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "model_tables.hpp"
#include "table_text.hpp"

namespace kestrova::table_checks {

template <size_t N>
constexpr bool IsAscii(const char (&field)[N]) {
    for (char c : field) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// Every byte after the terminator is zero, up to the field's end, and the
// field holds a terminator.
template <size_t N>
constexpr bool IsPadded(const char (&field)[N]) {
    size_t i = 0;
    while (i < N && field[i] != '\0') ++i;
    if (i == N) return false;
    for (; i < N; ++i) {
        if (field[i] != '\0') return false;
    }
    return true;
}

template <typename F>
constexpr bool ForEachFamilyText(const ServerParam& p, F check) {
    return check(p.Name) && check(p.VideoPath) && check(p.DownstreamPath) &&
           check(p.UpstreamPath) && check(p.QuadPath) && check(p.CameraControlPath) &&
           check(p.RecallPath) && check(p.PresetPath) && check(p.GetDIPath) && check(p.SetDOPath) &&
           check(p.SendDataPath) && check(p.FamilyText);
}

// Whether check holds for every text field of the three tables.
template <typename F>
constexpr bool EveryTableText(F check) {
    for (const auto& r : ModelPrefixTable) {
        if (!check(r.LongPrefix) || !check(r.ShortModel)) return false;
    }
    for (const auto& r : FriendlyNameTable) {
        if (!check(r.FriendlyName) || !check(r.FamilyName)) return false;
    }
    for (const auto& p : FamilyParamTable) {
        if (!ForEachFamilyText(p, check)) return false;
    }
    return true;
}

constexpr bool AllTextIsAscii() {
    return EveryTableText([](const auto& field) { return IsAscii(field); });
}

constexpr bool TextFieldsArePadded() {
    return EveryTableText([](const auto& field) { return IsPadded(field); });
}

constexpr bool PrefixLengthsHold() {
    for (const auto& r : ModelPrefixTable) {
        if (TableTextLength(r.LongPrefix) != kLongPrefixLength) return false;
        if (TableTextLength(r.ShortModel) != kShortModelLength) return false;
    }
    return true;
}

constexpr bool FriendlyNameLengthsHold() {
    for (const auto& r : FriendlyNameTable) {
        const size_t n = TableTextLength(r.FriendlyName);
        if (n != kShortModelLength && n != kMappedNameLength) return false;
        if (TableTextLength(r.FamilyName) != kShortModelLength) return false;
    }
    for (const auto& p : FamilyParamTable) {
        if (TableTextLength(p.Name) != kShortModelLength) return false;
    }
    return true;
}

// A text that begins with a longer name must reach it before the shorter
// name that also begins it; the only exception is the one exact duplicate,
// which never decides a scan.
constexpr bool LongerNamesComeFirst() {
    int duplicates = 0;
    for (size_t i = 0; i < FriendlyNameTable.size(); ++i) {
        for (size_t j = i + 1; j < FriendlyNameTable.size(); ++j) {
            const char* earlier = FriendlyNameTable[i].FriendlyName;
            const char* later = FriendlyNameTable[j].FriendlyName;
            if (!TableTextStartsWith(later, earlier)) continue;
            if (!TableTextsEqual(later, earlier) ||
                !TableTextsEqual(FriendlyNameTable[i].FamilyName,
                                 FriendlyNameTable[j].FamilyName)) {
                return false;
            }
            ++duplicates;
        }
    }
    return duplicates == 1;
}

// How many rows of table satisfy pred.
template <typename Table, typename F>
constexpr int CountRows(const Table& table, F pred) {
    int n = 0;
    for (const auto& row : table) n += pred(row) ? 1 : 0;
    return n;
}

constexpr bool FamiliesAreClosed() {
    for (const auto& r : FriendlyNameTable) {
        const auto named = [&r](const ServerParam& p) {
            return TableTextsEqual(r.FamilyName, p.Name);
        };
        if (CountRows(FamilyParamTable, named) != 1) return false;
    }
    for (const auto& p : FamilyParamTable) {
        const auto names = [&p](const FriendlyNameRow& r) {
            return TableTextsEqual(r.FamilyName, p.Name);
        };
        if (CountRows(FriendlyNameTable, names) == 0) return false;
    }
    return true;
}

constexpr bool ShortModelsAreFriendlyNames() {
    for (const auto& m : ModelPrefixTable) {
        const auto is_model = [&m](const FriendlyNameRow& r) {
            return TableTextsEqual(m.ShortModel, r.FriendlyName);
        };
        if (CountRows(FriendlyNameTable, is_model) == 0) return false;
    }
    return true;
}

constexpr bool PrefixesStandAlone() {
    for (size_t i = 0; i < ModelPrefixTable.size(); ++i) {
        for (const auto& r : FriendlyNameTable) {
            if (TableTextStartsWith(ModelPrefixTable[i].LongPrefix, r.FriendlyName)) return false;
        }
        for (size_t j = 0; j < ModelPrefixTable.size(); ++j) {
            if (i != j && TableTextStartsWith(ModelPrefixTable[i].LongPrefix,
                                              ModelPrefixTable[j].LongPrefix)) {
                return false;
            }
        }
    }
    return true;
}

constexpr bool IsRequestPath(const char* path) {
    const size_t n = TableTextLength(path);
    return n == 0 || (path[0] == '/' && n <= 25);
}

// One family's request paths: each is empty or a path of at most 25
// characters, and a path is set exactly where the family has the hardware
// it addresses (serial ports, inputs, outputs, four cameras), or streams
// both ways.
constexpr bool FamilyPathsMatchCounts(const ServerParam& p) {
    const bool paths_ok = IsRequestPath(p.VideoPath) && IsRequestPath(p.DownstreamPath) &&
                          IsRequestPath(p.UpstreamPath) && IsRequestPath(p.QuadPath) &&
                          IsRequestPath(p.CameraControlPath) && IsRequestPath(p.RecallPath) &&
                          IsRequestPath(p.PresetPath) && IsRequestPath(p.GetDIPath) &&
                          IsRequestPath(p.SetDOPath) && IsRequestPath(p.SendDataPath);
    if (!paths_ok || p.VideoPath[0] == '\0') return false;
    if ((p.SendDataPath[0] != '\0') != (p.UartNumber != 0)) return false;
    if ((p.GetDIPath[0] != '\0') != (p.DINumber != 0)) return false;
    if ((p.SetDOPath[0] != '\0') != (p.DONumber != 0)) return false;
    if ((p.QuadPath[0] != '\0') != (p.CameraNumber == 4)) return false;
    const bool streams = p.DownstreamPath[0] != '\0';
    if (streams != (p.UpstreamPath[0] != '\0')) return false;
    if (streams != TableTextsEqual(p.VideoPath, "/cgi-bin/control.cgi")) return false;
    return true;
}

constexpr bool PathsMatchCounts() {
    for (const auto& p : FamilyParamTable) {
        if (!FamilyPathsMatchCounts(p)) return false;
    }
    return true;
}

// The header's codec bits, which are also the parser's flag bits; every
// family has a video codec.
constexpr int32_t kVideoCodecBits =
    KESTROVA_VIDEO_CODEC_JPEG | KESTROVA_VIDEO_CODEC_H263 | KESTROVA_VIDEO_CODEC_MP4V;
constexpr int32_t kAudioCodecBits = KESTROVA_AUDIO_CODEC_G722 | KESTROVA_AUDIO_CODEC_G729 |
                                    KESTROVA_AUDIO_CODEC_AAC4 | KESTROVA_AUDIO_CODEC_GAMR;

constexpr bool CodecMasksUseKnownBits() {
    for (const auto& p : FamilyParamTable) {
        if ((p.VideoCodec & ~kVideoCodecBits) != 0 || p.VideoCodec == 0) return false;
        if ((p.AudioCodec & ~kAudioCodecBits) != 0) return false;
    }
    return true;
}

constexpr bool FamilyNamesAreUnique() {
    for (size_t i = 0; i < FamilyParamTable.size(); ++i) {
        for (size_t j = i + 1; j < FamilyParamTable.size(); ++j) {
            if (TableTextsEqual(FamilyParamTable[i].Name, FamilyParamTable[j].Name)) return false;
        }
    }
    return true;
}

}  // namespace kestrova::table_checks
