// SPDX-License-Identifier: MIT
// The edit count behind the tool's "did you mean": the banded count, which
// stops as soon as no cell stays within the limit, against the whole table
// of edits, on every pair of short strings over a few letters.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "letters.hpp"

namespace kestrova::explain {
namespace {

// Every edit of the whole table, letter case set aside, with neighbours
// swapped counting one.
size_t AllEdits(const std::string& a, const std::string& b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    const auto eq = [](char x, char y) { return LowerLetter(x) == LowerLetter(y); };
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j - 1] + (eq(a[i - 1], b[j - 1]) ? 0 : 1), d[i - 1][j] + 1,
                                d[i][j - 1] + 1});
            if (i > 1 && j > 1 && eq(a[i - 1], b[j - 2]) && eq(a[i - 2], b[j - 1])) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

TEST(Letters, EditsAgreeWithTheWholeTable) {
    std::vector<std::string> words{""};
    for (size_t length = 1; length <= 5; ++length) {
        const size_t before = words.size();
        for (size_t w = 0; w < before; ++w) {
            if (words[w].size() != length - 1) continue;
            for (const char c : {'a', 'b', 'B', 'c'}) words.push_back(words[w] + c);
        }
    }
    for (const std::string& a : words) {
        for (const std::string& b : words) {
            const size_t all = AllEdits(a, b);
            for (size_t limit = 0; limit <= 3; ++limit) {
                ASSERT_EQ(EditsBetween(a, b, limit), std::min(all, limit + 1))
                    << '"' << a << "\" and \"" << b << "\", limit " << limit;
            }
        }
    }
}

// A text is often a part of a line: the byte before it, whatever it is,
// counts for nothing (a swap needs two bytes of the text itself).
TEST(Letters, TheByteBeforeTheTextCountsForNothing) {
    const std::vector<std::string> words{"a", "ab", "ba", "aab", "bab", "abb", "Ba"};
    for (const std::string& a : words) {
        for (const std::string& b : words) {
            for (const char before : {'a', 'b', 'B'}) {
                const std::string line = before + a;
                const std::string_view text = std::string_view(line).substr(1);
                for (size_t limit = 0; limit <= 3; ++limit) {
                    ASSERT_EQ(EditsBetween(text, b, limit), std::min(AllEdits(a, b), limit + 1))
                        << '"' << a << "\" after '" << before << "' and \"" << b << "\", limit "
                        << limit;
                }
            }
        }
    }
}

TEST(Letters, KeysOneOrTwoEditsAway) {
    EXPECT_EQ(EditsBetween("CapVerison", "CapVersion", 2), 1u);  // a swap
    EXPECT_EQ(EditsBetween("VideoCodc", "VideoCodec", 2), 1u);   // a letter lost
    EXPECT_EQ(EditsBetween("dinumbr", "DINumber", 2), 1u);       // case set aside
    EXPECT_EQ(EditsBetween("HostNmae", "HostName", 1), 1u);
    EXPECT_EQ(EditsBetween("Location", "RTSPPort", 2), 3u);
}

}  // namespace
}  // namespace kestrova::explain
