// SPDX-License-Identifier: MIT
// Flag lists: a value of comma-separated names, each of which sets its bit
// in a codec or streaming-protocol field. Names are compared byte for byte,
// case-sensitively, after blanks are trimmed from each.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bytes.hpp"
#include "flag_name_tables.hpp"
#include "table_text.hpp"

namespace kestrova {

struct FlagListReport {
    uint16_t names_matched = 0;
    uint16_t names_unknown = 0;
};

// A flag table as the store compares it: each name packed into two words
// and grouped by its length, so a token is compared with the few names of
// its own length in two steps each, with no call into the C library. The
// two words hold the longest name, kMaxFlagTokenLength characters.
struct PackedFlagTable {
    static_assert(kMaxFlagTokenLength <= 2 * sizeof(uint64_t));
    struct Name {
        uint64_t low;   // bytes 0 to 7, zero past the name
        uint64_t high;  // bytes 8 to 15
        int32_t bit;
    };
    // The index that names no name: its bit is 0.
    static constexpr size_t kNoName = 16;
    std::array<Name, kNoName + 1> names{};
    // For each length, the names of that length: one bit a name.
    std::array<uint16_t, kMaxFlagTokenLength + 1> by_length{};
    // The names of four characters, as the codec names are, each as one
    // word, so that a token of four is compared with all of them at once.
    static constexpr size_t kWordLength = 4;
    static constexpr size_t kMaxWordNames = 4;
    alignas(16) std::array<uint32_t, kMaxWordNames> words{};
    // The row of each word; past the last lane, kNoName.
    std::array<uint8_t, kMaxWordNames + 1> word_rows{};
    uint32_t word_lanes = 0;  // one bit a word in use
};

template <size_t N>
constexpr PackedFlagTable PackFlagTable(const std::array<FlagName, N>& table) {
    static_assert(N <= PackedFlagTable::kNoName);
    PackedFlagTable packed;
    packed.word_rows.fill(static_cast<uint8_t>(PackedFlagTable::kNoName));
    for (size_t row = 0; row < N; ++row) {
        const char* name = table[row].Name;
        const size_t length = TableTextLength(name);
        packed.names[row].low = PackBytes(name, length < 8 ? length : 8);
        packed.names[row].high = length > 8 ? PackBytes(name + 8, length - 8) : 0;
        packed.names[row].bit = table[row].Bit;
        packed.by_length[length] = static_cast<uint16_t>(packed.by_length[length] | (1u << row));
        if (length == PackedFlagTable::kWordLength) {
            const size_t lane = static_cast<size_t>(std::popcount(packed.word_lanes));
            // More four-character names than lanes leave word_lanes short,
            // which WordsHoldEveryFourCharacterName below refuses.
            if (lane < PackedFlagTable::kMaxWordNames) {
                packed.words[lane] = static_cast<uint32_t>(packed.names[row].low);
                packed.word_rows[lane] = static_cast<uint8_t>(row);
                packed.word_lanes |= 1u << lane;
            }
        }
    }
    return packed;
}

// Sets in *field the bit of every comma-separated name of value that table
// carries. The bits are ORed, so a name listed twice, or again on a later
// line, counts once.
FlagListReport ParseFlagList(std::string_view value, int32_t* field, const PackedFlagTable& table);

inline constexpr PackedFlagTable kVideoFlags = PackFlagTable(VideoCodecTable);
inline constexpr PackedFlagTable kAudioFlags = PackFlagTable(AudioCodecTable);
inline constexpr PackedFlagTable kStreamingFlags = PackFlagTable(StreamingProtocolTable);

namespace flag_list_detail {

template <size_t N>
constexpr bool NamesFitThePacking(const std::array<FlagName, N>& table) {
    for (const FlagName& f : table) {
        const size_t length = TableTextLength(f.Name);
        if (length == 0 || length > kMaxFlagTokenLength) return false;
    }
    return true;
}
static_assert(NamesFitThePacking(VideoCodecTable) && NamesFitThePacking(AudioCodecTable) &&
              NamesFitThePacking(StreamingProtocolTable));

// Every four-character name has its word.
constexpr bool WordsHoldEveryFourCharacterName(const PackedFlagTable& packed) {
    return static_cast<size_t>(std::popcount(packed.word_lanes)) ==
           static_cast<size_t>(std::popcount(packed.by_length[PackedFlagTable::kWordLength]));
}
static_assert(WordsHoldEveryFourCharacterName(kVideoFlags) &&
              WordsHoldEveryFourCharacterName(kAudioFlags) &&
              WordsHoldEveryFourCharacterName(kStreamingFlags));

}  // namespace flag_list_detail

}  // namespace kestrova
