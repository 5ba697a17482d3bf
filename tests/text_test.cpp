// SPDX-License-Identifier: MIT
// The text helpers under the byte-wise rules and under the double-byte
// rules of the code pages hosts run with.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <iterator>
#include <string>

#include "oracles/code_pages.hpp"
#include "text_helpers.hpp"

namespace kestrova {
namespace {

const std::array<oracle::NamedCodePage, 5>& kDoubleByte = oracle::kDoubleByteCodePages;

// Copies into a buffer of n bytes followed by guard bytes, returning all of it.
std::string Copy(const CodePage& cp, const char* src, size_t n) {
    std::string buf(n + 4, '#');
    TextCopyBytes(cp, buf.data(), src, n);
    return buf;
}

TEST(TextSingleByte, PrefixIsTheStandardComparison) {
    const CodePage& cp = kSingleByteCodePage;
    EXPECT_TRUE(TextPrefixEquals(cp, "QN5463-ABC", "QN5463", 6));
    EXPECT_FALSE(TextPrefixEquals(cp, "QN546", "QN5463", 6));
    EXPECT_TRUE(TextPrefixEquals(cp, "AB", "AB", 6));  // both end at the same place
    EXPECT_TRUE(TextPrefixEquals(cp, "x", "y", 0));
    EXPECT_FALSE(TextPrefixEquals(cp, "rw81x7", "RW81x7", 6));
}

TEST(TextSingleByte, CopyWritesExactlyNBytes) {
    const CodePage& cp = kSingleByteCodePage;
    EXPECT_EQ(Copy(cp, "AB", 5), std::string("AB\0\0\0####", 9));
    EXPECT_EQ(Copy(cp, "ABCDEFG", 5), "ABCDE####");  // no terminator
    EXPECT_EQ(Copy(cp, "AB\x88\x40", 3), "AB\x88####");
    EXPECT_EQ(Copy(cp, "A\x88", 3), std::string("A\x88\0####", 7));
    EXPECT_EQ(Copy(cp, "", 0), "####");
}

TEST(TextDoubleByte, CharacterWithOneByteOfRoomBecomesZero) {
    for (const auto& [name, cp] : kDoubleByte) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Copy(cp, "AB\x88\x40", 3), std::string("AB\0####", 7));
        EXPECT_EQ(Copy(cp, "AB\x88\x40", 4), "AB\x88\x40####");
        EXPECT_EQ(Copy(cp, "\x88\x40\x88\x41Z", 3), std::string("\x88\x40\0####", 7));
        EXPECT_EQ(Copy(cp,
                       "\x88"
                       "AB",
                       5),
                  std::string("\x88"
                              "AB\0\0####",
                              9));
    }
}

TEST(TextDoubleByte, LeadByteBeforeTerminatorReadsAsTerminator) {
    for (const auto& [name, cp] : kDoubleByte) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Copy(cp, "A\x88", 4), std::string("A\0\0\0####", 8));
        EXPECT_TRUE(TextPrefixEquals(cp, "A\x88", "A", 3));
    }
}

TEST(TextDoubleByte, CharactersCompareWhole) {
    for (const auto& [name, cp] : kDoubleByte) {
        SCOPED_TRACE(name);
        // A trail byte may be ASCII; it belongs to its lead byte.
        EXPECT_TRUE(TextPrefixEquals(cp,
                                     "\x88"
                                     "AX",
                                     "\x88"
                                     "AY",
                                     2));
        EXPECT_FALSE(TextPrefixEquals(cp,
                                      "\x88"
                                      "AX",
                                      "\x88"
                                      "BX",
                                      2));
        // A lead byte in the n-th byte reads as the terminator in both texts.
        EXPECT_TRUE(TextPrefixEquals(cp, "AB\x88\x40", "AB\x88\x41", 3));
        EXPECT_FALSE(TextPrefixEquals(cp, "AB\x88\x40", "AB\x88\x41", 4));
        EXPECT_FALSE(TextPrefixEquals(cp, "AB\x88\x40", "ABC", 3));
        EXPECT_TRUE(TextPrefixEquals(cp, "QN5463-ABC", "QN5463", 6));
        EXPECT_TRUE(TextPrefixEquals(cp, "x", "y", 0));
    }
}

TEST(TextDoubleByte, LeadByteSetsDifferBetweenCodePages) {
    // 0xD5 is a single-byte character in 932 (half-width katakana) and in a
    // gap of 1361's lead ranges, a lead byte in 936, 949 and 950.
    const char* src = "\xD5\xA1";
    EXPECT_EQ(Copy(kDoubleByte[0].page, src, 1), "\xD5####");
    EXPECT_EQ(Copy(kDoubleByte[1].page, src, 1), std::string("\0####", 5));
    EXPECT_EQ(Copy(kDoubleByte[2].page, src, 1), std::string("\0####", 5));
    EXPECT_EQ(Copy(kDoubleByte[3].page, src, 1), std::string("\0####", 5));
    EXPECT_EQ(Copy(kDoubleByte[4].page, src, 1), "\xD5####");
    EXPECT_EQ(Copy(kDoubleByte[4].page, "\xD8\xA1", 1), std::string("\0####", 5));
    EXPECT_FALSE(kDoubleByte[0].page.IsLeadByte(0x80));
    EXPECT_FALSE(kDoubleByte[0].page.IsLeadByte(0xFD));
    EXPECT_TRUE(kDoubleByte[0].page.IsLeadByte(0xFC));
    EXPECT_FALSE(kSingleByteCodePage.IsLeadByte(0x88));
}

TEST(TextDoubleByte, EachLeadByteRangeEndsWhereItsPageSays) {
    // The ranges of kDoubleByte's pages, in the same order.
    struct Ranges {
        const LeadByteRange* ranges;
        size_t count;
    };
    static constexpr Ranges kRanges[] = {
        {oracle::kLeadBytes932, std::size(oracle::kLeadBytes932)},
        {oracle::kLeadBytes936, std::size(oracle::kLeadBytes936)},
        {oracle::kLeadBytes949, std::size(oracle::kLeadBytes949)},
        {oracle::kLeadBytes950, std::size(oracle::kLeadBytes950)},
        {oracle::kLeadBytes1361, std::size(oracle::kLeadBytes1361)},
    };
    static_assert(std::size(kRanges) == oracle::kDoubleByteCodePages.size());
    for (size_t p = 0; p < kDoubleByte.size(); ++p) {
        const auto& [name, cp] = kDoubleByte[p];
        const auto is_lead = [&](unsigned b) {
            for (size_t r = 0; r < kRanges[p].count; ++r) {
                if (b >= kRanges[p].ranges[r].first && b <= kRanges[p].ranges[r].last) return true;
            }
            return false;
        };
        // The first and the last byte of each range, and the bytes just
        // outside it. A lead byte as the last byte copied is dropped, and
        // one before the terminator reads as the terminator.
        for (size_t r = 0; r < kRanges[p].count; ++r) {
            const unsigned first = kRanges[p].ranges[r].first;
            const unsigned last = kRanges[p].ranges[r].last;
            for (const unsigned b : {first - 1, first, last, last + 1}) {
                SCOPED_TRACE(testing::Message() << name << ", byte " << std::hex << b);
                const char src[] = {'A', static_cast<char>(b), 'Z', '\0'};
                EXPECT_EQ(Copy(cp, src, 2),
                          is_lead(b) ? std::string("A\0####", 6) : std::string(src, 2) + "####");
                const char ends[] = {'A', static_cast<char>(b), '\0'};
                EXPECT_EQ(TextPrefixEquals(cp, ends, "A", 3), is_lead(b));
            }
        }
    }
}

TEST(TextActiveCodePage, IsByteWiseOffWindows) {
#if !defined(_WIN32)
    EXPECT_FALSE(ActiveCodePage().double_byte);
#endif
    char buf[4];
    TextCopyBytes(ActiveCodePage(), buf, "AB", 4);
    EXPECT_EQ(std::string(buf, 4), std::string("AB\0\0", 4));
}

}  // namespace
}  // namespace kestrova
