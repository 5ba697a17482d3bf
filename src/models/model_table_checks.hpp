// SPDX-License-Identifier: MIT
// Compile-time checks over the model tables (asserted in model_tables.cpp).
// Each takes the tables it reads, so that a test can hand it bad ones
// (model_table_checks_test.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "model_tables.hpp"
#include "table_text.hpp"

namespace kestrova::table_checks {

// Compile-time predicates over the prefix, friendly-name and family tables, which answer false at
// the first row or pair that breaks a rule. The text checks share EveryTableText, which hands each
// character array to a callable by reference, so that IsAscii and IsPadded see its full size and
// not just the text up to the NUL. The relation checks compare rows by text, some of them through
// CountRows, to show that a scan can neither stop at the wrong row nor end without a family. The
// remaining checks hold a family's paths and codec masks against its counts and the header's bits.
template <size_t N>
constexpr bool IsAscii(const char (&field)[N]) {
    for (char c : field) {
        // Where char is signed, a byte from 0x80 up is negative and would compare below 0x80, so
        // without the cast the test would pass everything.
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
    // A field filled to its last byte has no terminator and is refused here. Six letters in a
    // char[7] stop at i = 6, which is still inside the field.
    if (i == N) return false;
    for (; i < N; ++i) {
        if (field[i] != '\0') return false;
    }
    return true;
}

// The fields are listed by hand, so a text field added to ServerParam escapes the ASCII and
// padding checks until it is added here as well.
template <typename F>
constexpr bool ForEachFamilyText(const ServerParam& p, F check) {
    return check(p.Name) && check(p.VideoPath) && check(p.DownstreamPath) &&
           check(p.UpstreamPath) && check(p.QuadPath) && check(p.CameraControlPath) &&
           check(p.RecallPath) && check(p.PresetPath) && check(p.GetDIPath) && check(p.SetDOPath) &&
           check(p.SendDataPath) && check(p.FamilyText);
}

// Whether check holds for every text field of the three tables.
template <typename Prefixes, typename Names, typename Families, typename F>
constexpr bool EveryTableText(const Prefixes& prefixes, const Names& names,
                              const Families& families, F check) {
    for (const auto& r : prefixes) {
        if (!check(r.LongPrefix) || !check(r.ShortModel)) return false;
    }
    for (const auto& r : names) {
        if (!check(r.FriendlyName) || !check(r.FamilyName)) return false;
    }
    for (const auto& p : families) {
        if (!ForEachFamilyText(p, check)) return false;
    }
    return true;
}

template <typename Prefixes, typename Names, typename Families>
constexpr bool AllTextIsAscii(const Prefixes& prefixes, const Names& names,
                              const Families& families) {
    // The lambda takes the field as const auto&, which keeps its array type. Taken by value it
    // would decay to a pointer, and IsAscii could not deduce N.
    return EveryTableText(prefixes, names, families,
                          [](const auto& field) { return IsAscii(field); });
}

template <typename Prefixes, typename Names, typename Families>
constexpr bool TextFieldsArePadded(const Prefixes& prefixes, const Names& names,
                                   const Families& families) {
    return EveryTableText(prefixes, names, families,
                          [](const auto& field) { return IsPadded(field); });
}

template <typename Prefixes>
constexpr bool PrefixLengthsHold(const Prefixes& prefixes) {
    for (const auto& r : prefixes) {
        if (TableTextLength(r.LongPrefix) != kLongPrefixLength) return false;
        if (TableTextLength(r.ShortModel) != kShortModelLength) return false;
    }
    return true;
}

template <typename Names, typename Families>
constexpr bool FriendlyNameLengthsHold(const Names& names, const Families& families) {
    for (const auto& r : names) {
        const size_t n = TableTextLength(r.FriendlyName);
        // Two lengths are allowed: a plain model such as "QN8167" has 6 characters, a suffixed one
        // such as "QN8167-MOVA" has 11. Either fits the 12 bytes of a mapped name with its NUL.
        if (n != kShortModelLength && n != kMappedNameLength) return false;
        if (TableTextLength(r.FamilyName) != kShortModelLength) return false;
    }
    for (const auto& p : families) {
        if (TableTextLength(p.Name) != kShortModelLength) return false;
    }
    return true;
}

// A text that begins with a longer name must reach it before the shorter
// name that also begins it; the only exception is the one exact duplicate,
// which never decides a scan.
template <typename Names>
constexpr bool LongerNamesComeFirst(const Names& names) {
    int duplicates = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        for (size_t j = i + 1; j < names.size(); ++j) {
            const char* earlier = names[i].FriendlyName;
            const char* later = names[j].FriendlyName;
            // Only a later name that begins with an earlier one is a problem, because the earlier
            // row would then match first. "QN8167" after "QN8167-MOVA" passes here; with the two
            // rows swapped, the longer name could never be reached.
            if (!TableTextStartsWith(later, earlier)) continue;
            // Equal names are tolerated only with equal families, so that it makes no difference
            // which of the two rows a scan stops at.
            if (!TableTextsEqual(later, earlier) ||
                !TableTextsEqual(names[i].FamilyName, names[j].FamilyName)) {
                return false;
            }
            ++duplicates;
        }
    }
    // Pairs are counted, not rows: a third copy of the same name would give three pairs and fail.
    // Removing the duplicate gives zero and fails too, so this number has to change along with the
    // table.
    return duplicates == 1;
}

// How many rows of table satisfy pred.
template <typename Table, typename F>
constexpr int CountRows(const Table& table, F pred) {
    int n = 0;
    // Runs through the whole table instead of stopping at the first hit, since FamiliesAreClosed
    // has to tell one match from two.
    for (const auto& row : table) n += pred(row) ? 1 : 0;
    return n;
}

template <typename Names, typename Families>
constexpr bool FamiliesAreClosed(const Names& names, const Families& families) {
    for (const auto& r : names) {
        const auto named = [&r](const ServerParam& p) {
            return TableTextsEqual(r.FamilyName, p.Name);
        };
        // Zero matches would leave a friendly name without parameters, and two would make the
        // result depend on row order.
        if (CountRows(families, named) != 1) return false;
    }
    for (const auto& p : families) {
        const auto naming = [&p](const FriendlyNameRow& r) {
            return TableTextsEqual(r.FamilyName, p.Name);
        };
        // The opposite direction: a family that no friendly name refers to could not be reached
        // through FriendlyNameTable.
        if (CountRows(names, naming) == 0) return false;
    }
    return true;
}

template <typename Prefixes, typename Names>
constexpr bool ShortModelsAreFriendlyNames(const Prefixes& prefixes, const Names& names) {
    for (const auto& m : prefixes) {
        const auto is_model = [&m](const FriendlyNameRow& r) {
            return TableTextsEqual(m.ShortModel, r.FriendlyName);
        };
        if (CountRows(names, is_model) == 0) return false;
    }
    return true;
}

template <typename Prefixes, typename Names>
constexpr bool PrefixesStandAlone(const Prefixes& prefixes, const Names& names) {
    for (size_t i = 0; i < prefixes.size(); ++i) {
        for (const auto& r : names) {
            // If a long prefix began with a friendly name, an id carrying that prefix would match
            // in both tables, and the answer would depend on which one is searched first.
            if (TableTextStartsWith(prefixes[i].LongPrefix, r.FriendlyName)) return false;
        }
        for (size_t j = 0; j < prefixes.size(); ++j) {
            // Both orders of a pair are tried because the test works one way only, and i == j is
            // left out because each prefix begins with itself. "KD5063-1K" and "KD5063-1T" pass:
            // they differ in the ninth character.
            if (i != j && TableTextStartsWith(prefixes[i].LongPrefix, prefixes[j].LongPrefix)) {
                return false;
            }
        }
    }
    return true;
}

constexpr bool IsRequestPath(const char* path) {
    const size_t n = TableTextLength(path);
    // The longest path in use, "/cgi-bin/admin/preset.cgi", has exactly 25 characters, so a longer
    // one needs this limit raised.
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
    // Comparing two truth values with != catches both mistakes, a path without serial ports and
    // serial ports without a path. The input and output tests that follow work the same way.
    if ((p.SendDataPath[0] != '\0') != (p.UartNumber != 0)) return false;
    if ((p.GetDIPath[0] != '\0') != (p.DINumber != 0)) return false;
    if ((p.SetDOPath[0] != '\0') != (p.DONumber != 0)) return false;
    // Exactly four cameras are required, so a family with two or three would have to leave its
    // quad path empty.
    if ((p.QuadPath[0] != '\0') != (p.CameraNumber == 4)) return false;
    const bool streams = p.DownstreamPath[0] != '\0';
    if (streams != (p.UpstreamPath[0] != '\0')) return false;
    // Only VideoPath marks a streaming family. QN5463 uses the same "/cgi-bin/control.cgi" as its
    // CameraControlPath and still counts as not streaming.
    if (streams != TableTextsEqual(p.VideoPath, "/cgi-bin/control.cgi")) return false;
    return true;
}

template <typename Families>
constexpr bool PathsMatchCounts(const Families& families) {
    for (const auto& p : families) {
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

template <typename Families>
constexpr bool CodecMasksUseKnownBits(const Families& families) {
    for (const auto& p : families) {
        // Masking with the complement leaves only the unknown bits. Zero has none and would pass,
        // so it is refused separately; the audio mask may be zero, as it is for QN5463.
        if ((p.VideoCodec & ~kVideoCodecBits) != 0 || p.VideoCodec == 0) return false;
        if ((p.AudioCodec & ~kAudioCodecBits) != 0) return false;
    }
    return true;
}

// Compares each pair once. It also covers families that no friendly name mentions, which the first
// loop of FamiliesAreClosed does not look for.
template <typename Families>
constexpr bool FamilyNamesAreUnique(const Families& families) {
    for (size_t i = 0; i < families.size(); ++i) {
        for (size_t j = i + 1; j < families.size(); ++j) {
            if (TableTextsEqual(families[i].Name, families[j].Name)) return false;
        }
    }
    return true;
}

}  // namespace kestrova::table_checks
