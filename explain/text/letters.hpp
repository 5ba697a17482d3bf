// SPDX-License-Identifier: MIT
// Letter case and blanks, as the tool's suggestions set them aside: "did
// you mean HostName?", a string without the blanks around it. ASCII
// letters only, byte by byte, as keys, names and identification strings
// are compared.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "char_class.hpp"
#include "part.hpp"

namespace kestrova::explain {

constexpr char LowerLetter(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// An ASCII letter or digit.
constexpr bool IsLetterOrDigit(char c) {
    return (c >= '0' && c <= '9') || (LowerLetter(c) >= 'a' && LowerLetter(c) <= 'z');
}

// Whether a and b differ at most in the case of their letters.
constexpr bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerLetter(a[i]) != LowerLetter(b[i])) return false;
    }
    return true;
}

inline std::string UpperCase(std::string_view s) {
    std::string u(s);
    for (char& c : u) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return u;
}

// The number of edits that turn a into b, letter case set aside: a letter
// inserted, deleted or replaced, or two neighbours swapped, each counts
// one. Any number above limit is given as limit + 1, as is every pair of
// which one is longer than a key or a flag name can be near.
inline size_t EditsBetween(std::string_view a, std::string_view b, size_t limit) {
    constexpr size_t kLongest = 40;
    const size_t over = limit + 1;
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit) return over;
    if (a.size() >= kLongest || b.size() >= kLongest) return over;
    // d[i][j]: the edits between the first i bytes of a and the first j of
    // b, held at over once they pass the limit. Only the band of cells with
    // |i - j| <= limit can stay within it; the cells beside the band read
    // as over, and a row with no cell within the limit ends the count.
    const auto cap = static_cast<uint8_t>(over);
    const auto held = [cap](size_t n) { return n < cap ? static_cast<uint8_t>(n) : cap; };
    uint8_t d[kLongest + 1][kLongest + 1];
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = held(j);
    for (size_t i = 1; i <= a.size(); ++i) {
        const size_t lo = i > limit ? i - limit : 1;
        const size_t hi = std::min(b.size(), i + limit);
        d[i][0] = held(i);
        if (lo > 1) d[i][lo - 1] = cap;
        if (hi < b.size()) d[i][hi + 1] = cap;
        // Column 0 is in the band while i is within the limit.
        uint8_t row_best = i <= limit ? d[i][0] : cap;
        for (size_t j = lo; j <= hi; ++j) {
            const bool same = LowerLetter(a[i - 1]) == LowerLetter(b[j - 1]);
            size_t best = d[i - 1][j - 1] + (same ? 0u : 1u);
            best = std::min<size_t>(best, d[i - 1][j] + 1u);
            best = std::min<size_t>(best, d[i][j - 1] + 1u);
            if (i > 1 && j > 1 && LowerLetter(a[i - 1]) == LowerLetter(b[j - 2]) &&
                LowerLetter(a[i - 2]) == LowerLetter(b[j - 1])) {
                best = std::min<size_t>(best, d[i - 2][j - 2] + 1u);
            }
            d[i][j] = held(best);
            row_best = std::min(row_best, d[i][j]);
        }
        if (row_best >= cap) return over;
    }
    return d[a.size()][b.size()];
}

// The most edits a suggestion may stand from what it corrects: two, and
// one for every three letters of the name, so that a short name is not
// suggested for a word that merely shares most of its letters.
constexpr size_t EditsAllowed(std::string_view name) {
    const size_t thirds = name.size() / 3;
    return thirds < 2 ? thirds : 2;
}

// The one split of a list: calls each(piece) for every piece of value
// between the separators c, in order and as they stand (blanks included),
// until each returns true; returns whether it did.
template <class Each>
bool ForEachPiece(std::string_view value, char c, Each&& each) {
    for (;;) {
        const size_t stop = value.find(c);
        if (each(Part(value, 0, stop))) return true;
        if (stop == std::string_view::npos) return false;
        value.remove_prefix(stop + 1);
    }
}

// s without the spaces and tabs around it.
constexpr std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace kestrova::explain
