// SPDX-License-Identifier: MIT
// The character classes that the parser and the store test: the blanks
// that are trimmed from keys, values and flag names, and the digits of
// channel, preset and number values. Byte tests, independent of the code
// page.
#pragma once

#include <array>
#include <cstdint>

namespace kestrova {

// A space or a tab; no other white space is trimmed.
constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

constexpr bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr int DecimalDigitValue(char c) {
    return IsDecimalDigit(c) ? c - '0' : -1;
}

namespace char_class_detail {

// Every byte's hex digit value, -1 for a byte that is none: one load in
// place of three range tests on each channel suffix.
constexpr std::array<int8_t, 256> MakeHexDigitValues() {
    std::array<int8_t, 256> values{};
    for (unsigned b = 0; b < 256; ++b) {
        int v = -1;
        if (IsDecimalDigit(static_cast<char>(b))) v = static_cast<int>(b - '0');
        if (b >= 'A' && b <= 'F') v = static_cast<int>(b - 'A' + 10);
        if (b >= 'a' && b <= 'f') v = static_cast<int>(b - 'a' + 10);
        values[b] = static_cast<int8_t>(v);
    }
    return values;
}
inline constexpr std::array<int8_t, 256> kHexDigitValues = MakeHexDigitValues();

}  // namespace char_class_detail

// 0 to 15 for "0"-"9", "A"-"F", "a"-"f"; -1 for every other byte.
constexpr int HexDigitValue(char c) {
    return char_class_detail::kHexDigitValues[static_cast<unsigned char>(c)];
}

}  // namespace kestrova
