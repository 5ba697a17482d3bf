// SPDX-License-Identifier: MIT
// Lengths, comparisons and copies of the built-in table texts, for the
// compile-time checks and the data derived from the tables when the
// library is built. Every table text is plain ASCII and read byte-wise;
// texts from a host go through the code-page helpers (text_helpers.hpp).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrova {

// Length of text, looking at no more than max bytes.
constexpr size_t BoundedLength(const char* text, size_t max) {
    size_t n = 0;
    while (n < max && text[n] != '\0') ++n;
    return n;
}

constexpr size_t TableTextLength(const char* text) {
    return BoundedLength(text, SIZE_MAX);
}

constexpr bool TableTextsEqual(const char* a, const char* b) {
    size_t i = 0;
    while (a[i] != '\0' && a[i] == b[i]) ++i;
    return a[i] == b[i];
}

// Whether text begins with prefix.
constexpr bool TableTextStartsWith(const char* text, const char* prefix) {
    for (size_t i = 0; prefix[i] != '\0'; ++i) {
        if (text[i] != prefix[i]) return false;
    }
    return true;
}

}  // namespace kestrova
