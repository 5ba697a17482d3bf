// SPDX-License-Identifier: MIT
#include "flag_list.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>

#include "bytes.hpp"
#include "char_class.hpp"
#include "fast_paths.hpp"
#include "vector_search.hpp"
#include "word_search.hpp"

namespace kestrova {
namespace {

// For each token length up to kMaxFlagTokenLength, the masks that keep its bytes in the two
// words: looked up, since the lengths of a list's names alternate.
struct KeepMask {
    uint64_t low;
    uint64_t high;
};

constexpr std::array<KeepMask, kMaxFlagTokenLength + 1> MakeKeepBytes() {
    std::array<KeepMask, kMaxFlagTokenLength + 1> masks{};
    for (size_t length = 0; length < masks.size(); ++length) {
        for (size_t i = 0; i < length; ++i) {
            (i < 8 ? masks[length].low : masks[length].high) |= uint64_t{0xFF} << (8 * (i % 8));
        }
    }
    return masks;
}

constexpr auto kKeepBytes = MakeKeepBytes();

// The token's bytes as the two words of a packed name.
KESTROVA_ALWAYS_INLINE void PackToken(const char* token, size_t length, size_t readable,
                                      uint64_t& low, uint64_t& high) {
    if (kWordPaths && readable >= 16) {
        // Fast path: sixteen bytes read at once and masked to the token.
        //   On entry: 1 <= length <= 16 and 16 bytes at token are readable.
        //   On return: low and high as the plain packing below gives them.
        //   Held equal to it by ScannerFastPaths.FlagListTokensOfEveryLengthAndPlace.
        low = LoadBytes<8>(token) & kKeepBytes[length].low;
        high = LoadBytes<8>(token + 8) & kKeepBytes[length].high;
        return;
    }
    // The plain packing, byte by byte, as the last tokens of a value are.
    low = PackBytes(token, length < 8 ? length : 8);
    high = length > 8 ? PackBytes(token + 8, length - 8) : 0;
}

// The row of the name that the token is, or kNoName; names are unique
// within a table, so the one row of equal bytes is the first in row order.
KESTROVA_ALWAYS_INLINE size_t FindFlagName(const PackedFlagTable& table, const char* token,
                                           size_t length, size_t readable) {
#if defined(KESTROVA_VECTOR_PATHS)
    if (length == PackedFlagTable::kWordLength) {
        // Fast path: one comparison with every four-character name, and no
        // branch on its outcome: whether a token is known follows no
        // pattern.
        //   On entry: the token has four readable bytes.
        //   On return: the row that the plain search below gives.
        //   Held equal to it by ScannerFastPaths.FlagListTokensOfEveryLengthAndPlace
        //   and SysInfoReference.EveryRecordByteAgreesWithAPlainParser.
        const uint32_t lanes =
            WordsEqual4(table.words.data(), LoadBytes<4>(token)) & table.word_lanes;
        const uint32_t none = uint32_t{1} << PackedFlagTable::kMaxWordNames;
        return table.word_rows[static_cast<size_t>(std::countr_zero(lanes | none))];
    }
#endif
    // The plain search: the names of the token's length, in row order.
    if (length > kMaxFlagTokenLength) return PackedFlagTable::kNoName;
    uint32_t rows = table.by_length[length];
    if (rows == 0) return PackedFlagTable::kNoName;
    uint64_t low;
    uint64_t high;
    PackToken(token, length, readable, low, high);
    for (; rows != 0; rows &= rows - 1) {
        const auto row = static_cast<size_t>(std::countr_zero(rows));
        const PackedFlagTable::Name& name = table.names[row];
        if (name.low == low && name.high == high) return row;
    }
    return PackedFlagTable::kNoName;
}

// The first comma in [p, end), or end.
const char* FindComma(const char* p, const char* end) {
    if constexpr (kWordPaths) {
        // Fast path: eight bytes at a time where the value holds them.
        //   On entry: [p, end) is readable; nothing past end is read.
        //   On return: the first comma, as the plain loop finds it; on
        //     fall-through, none before p and fewer than 8 bytes left.
        //   Held equal to it by ScannerFastPaths.FlagListTokensOfEveryLengthAndPlace.
        for (; end - p >= 8; p += 8) {
            const uint64_t commas = BytesEqualTo(LoadBytes<8>(p), ',');
            if (commas != 0) return p + FirstFlaggedByte(commas);
        }
    }
    // The plain loop.
    while (p != end && *p != ',') ++p;
    return p;
}

// Whether the token at start is four characters and a comma with no blank
// at either end, as most codec names stand in their list: its bounds are
// then known without a search or a trim.
//   On entry: [start, end) is the rest of the value.
//   On return: true only where the comma search and the trim would give
//     a token of four characters ending at start + 4; false sends the token
//     down the plain road, which is always right.
//   Held equal to the plain road by ScannerFastPaths.FlagListTokensOfEveryLengthAndPlace.
inline bool IsBareWordToken(const char* start, const char* end) {
    if constexpr (kWordPaths) {
        constexpr size_t kLength = PackedFlagTable::kWordLength;
        if (static_cast<size_t>(end - start) < sizeof(uint64_t)) return false;
        // The lowest flag is exact: the first comma must be byte 4.
        const uint64_t commas = BytesEqualTo(LoadBytes<8>(start), ',');
        const bool word_then_comma = commas != 0 && FirstFlaggedByte(commas) == kLength;
        return word_then_comma && !IsBlank(start[0]) && !IsBlank(start[kLength - 1]);
    } else {
        return false;
    }
}

// Trims the token [first, last) and, if anything is left, counts it and
// sets the bit of the name it is.
KESTROVA_ALWAYS_INLINE void TakeToken(const char* first, const char* last, const char* end,
                                      const PackedFlagTable& table, int32_t& bits,
                                      FlagListReport& report) {
    while (first < last && IsBlank(*first)) ++first;
    while (last > first && IsBlank(last[-1])) --last;
    const size_t length = static_cast<size_t>(last - first);
    if (length == 0) return;
    const size_t name = FindFlagName(table, first, length, static_cast<size_t>(end - first));
    const bool known = name != PackedFlagTable::kNoName;
    bits |= table.names[name].bit;  // 0 for no name
    report.names_matched = static_cast<uint16_t>(report.names_matched + (known ? 1 : 0));
    report.names_unknown = static_cast<uint16_t>(report.names_unknown + (known ? 0 : 1));
}

#if defined(KESTROVA_VECTOR_PATHS)
// One bit a comma of the sixteen bytes at p.
KESTROVA_ALWAYS_INLINE uint32_t CommaBits(const char* p) {
    return ByteBits(BytesEqual(Load16(p), ','));
}
#endif

}  // namespace

FlagListReport ParseFlagList(std::string_view value, int32_t* field, const PackedFlagTable& table) {
    FlagListReport report;
    int32_t bits = *field;
    const char* const end = value.data() + value.size();
    // A token runs to the next comma or to the end of the value; k commas
    // make k + 1 tokens, some of them empty.
    const char* start = value.data();
#if defined(KESTROVA_VECTOR_PATHS)
    // Fast path: the commas of 64 bytes, then of 16, found at once as bits,
    // so that where a token ends is known before the token before it is
    // matched, and the tokens' matches overlap.
    //   On entry: [start, end) is readable; nothing past end is read.
    //   On return: every token that ends at a comma before block taken, in
    //     order, as the plain road takes them; start is the first byte after
    //     the last such comma, and fewer than 16 bytes are left at block.
    //   Held equal to the plain road by ScannerFastPaths.FlagListAgreesWithThePlainReading.
    const char* block = start;
    for (; end - block >= 64; block += 64) {
        uint64_t commas = uint64_t{CommaBits(block)} | uint64_t{CommaBits(block + 16)} << 16 |
                          uint64_t{CommaBits(block + 32)} << 32 |
                          uint64_t{CommaBits(block + 48)} << 48;
        for (; commas != 0; commas &= commas - 1) {
            const char* stop = block + std::countr_zero(commas);
            TakeToken(start, stop, end, table, bits, report);
            start = stop + 1;
        }
    }
    for (; end - block >= 16; block += 16) {
        for (uint32_t commas = CommaBits(block); commas != 0; commas &= commas - 1) {
            const char* stop = block + std::countr_zero(commas);
            TakeToken(start, stop, end, table, bits, report);
            start = stop + 1;
        }
    }
#endif
    // Token by token, each comma searched for from the token's start: the
    // whole value on the plain road, the last few tokens after the fast path.
    for (;;) {
        const char* const stop = IsBareWordToken(start, end) ? start + PackedFlagTable::kWordLength
                                                             : FindComma(start, end);
        TakeToken(start, stop, end, table, bits, report);
        if (stop == end) break;
        start = stop + 1;
    }
    *field = bits;
    return report;
}

}  // namespace kestrova
