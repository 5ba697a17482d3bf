// SPDX-License-Identifier: MIT
// Matching a trimmed key against the rows of SysInfoKeyTable by each row's
// match kind, which yields the channel and the preset that a key's suffix
// selects.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bytes.hpp"
#include "char_class.hpp"
#include "read_sysinfo_line.hpp"
#include "sysinfo_key_table.hpp"

namespace kestrova {

enum class KeyVerdict : uint8_t { Accepted, EmptyKey, KeyTooLong, NoRow, RejectedByMatchKind };

struct KeyMatch {
    KeyVerdict verdict = KeyVerdict::NoRow;
    int row = -1;  // the first row whose name begins the key (Accepted or Rejected)
    int32_t channel_index = 0;
    int32_t preset_index = 0;
};

// A preset key names its preset by one decimal digit: Preset0 to Preset9 on
// a single-channel device, Preset0-0 to PresetF-9 (channel, "-", preset) on
// one with several channels.
inline bool CheckChannelPresetKey(std::string_view key, int row, int32_t channel_count,
                                  KeyMatch& match) {
    const size_t n = static_cast<size_t>(SysInfoKeyTable[static_cast<size_t>(row)].NameLength);
    if (channel_count == 1) {
        if (key.size() != n + 1 || DecimalDigitValue(key[n]) < 0) return false;
        match.channel_index = 0;
        match.preset_index = DecimalDigitValue(key[n]);
        return true;
    }
    if (channel_count >= 2) {
        if (key.size() != n + 3 || HexDigitValue(key[n]) < 0 || key[n + 1] != '-' ||
            DecimalDigitValue(key[n + 2]) < 0) {
            return false;
        }
        match.channel_index = HexDigitValue(key[n]);
        match.preset_index = DecimalDigitValue(key[n + 2]);
        return true;
    }
    return false;
}

namespace match_detail {

// For each first byte of a key, the rows of 1 to 16 whose name begins with
// it, one bit a row; the rows are still tried in table order.
constexpr std::array<uint32_t, 256> RowsByFirstByte() {
    std::array<uint32_t, 256> rows{};
    for (size_t row = 1; row < SysInfoKeyTable.size(); ++row) {
        rows[static_cast<unsigned char>(SysInfoKeyTable[row].Name[0])] |= uint32_t{1} << row;
    }
    return rows;
}
inline constexpr std::array<uint32_t, 256> kRowsByFirstByte = RowsByFirstByte();
static_assert(SysInfoKeyTable.size() <= 32);

template <size_t N>
constexpr bool KeyNamesAreLongEnoughToCompareByWords(const std::array<SysInfoKey, N>& table) {
    for (const SysInfoKey& k : table) {
        if (k.NameLength < 4) return false;
    }
    return true;
}
static_assert(KeyNamesAreLongEnoughToCompareByWords(SysInfoKeyTable),
              "SameBytes compares four bytes or more");

}  // namespace match_detail

// Finds the first of rows 1 to 16 whose name begins the key and applies
// that row's match kind; a rejection is final, no later row is tried. The
// channel digit is not checked against the channel count: any device with
// several channels takes the digits 0 to F.
inline KeyMatch MatchSysInfoKey(const SysInfoPair& pair, int32_t channel_count) {
    KeyMatch match;
    if (pair.key_state != KeyState::Ok) {
        match.verdict =
            pair.key_state == KeyState::Empty ? KeyVerdict::EmptyKey : KeyVerdict::KeyTooLong;
        return match;
    }
    const std::string_view key = pair.key;
    for (uint32_t rows = match_detail::kRowsByFirstByte[static_cast<unsigned char>(key[0])];
         rows != 0; rows &= rows - 1) {
        const int row = std::countr_zero(rows);
        const SysInfoKey& k = SysInfoKeyTable[static_cast<size_t>(row)];
        const size_t n = static_cast<size_t>(k.NameLength);
        if (key.size() < n || !SameBytes(key.data(), k.Name, n)) continue;
        match.row = row;
        bool accepted = false;
        switch (k.MatchKind) {
            case KeyMatchKind::Exact:
                accepted = key.size() == n;
                break;
            case KeyMatchKind::PerChannel:
                if (channel_count == 1) {
                    accepted = key.size() == n;
                } else if (channel_count >= 2 && key.size() == n + 1 &&
                           HexDigitValue(key[n]) >= 0) {
                    match.channel_index = HexDigitValue(key[n]);
                    accepted = true;
                }
                break;
            case KeyMatchKind::ChannelPreset:
                accepted = CheckChannelPresetKey(key, row, channel_count, match);
                break;
        }
        match.verdict = accepted ? KeyVerdict::Accepted : KeyVerdict::RejectedByMatchKind;
        if (!accepted) {
            match.channel_index = 0;
            match.preset_index = 0;
        }
        return match;
    }
    match.verdict = KeyVerdict::NoRow;
    return match;
}

}  // namespace kestrova
