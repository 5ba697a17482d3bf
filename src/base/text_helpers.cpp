// SPDX-License-Identifier: MIT
#include "text_helpers.hpp"

#include <cstring>

namespace kestrova {
namespace {

// One character of a double-byte text: its value, and how many bytes it
// takes. A terminator has value 0; a lead byte before the terminator, or a
// lead byte in the last byte of a bounded comparison, reads as one.
struct Char {
    unsigned value;
    size_t width;
};

Char ReadChar(const CodePage& cp, const char* s, size_t pos, size_t limit) {
    const auto b = static_cast<unsigned char>(s[pos]);
    if (b == 0) return {0, 0};
    if (!cp.IsLeadByte(b)) return {b, 1};
    if (pos + 1 >= limit) return {0, 0};
    const auto trail = static_cast<unsigned char>(s[pos + 1]);
    if (trail == 0) return {0, 0};
    return {(unsigned{b} << 8) | trail, 2};
}

}  // namespace

bool TextPrefixEquals(const CodePage& cp, const char* a, const char* b, size_t n) {
    if (!cp.double_byte) return std::strncmp(a, b, n) == 0;
    for (size_t pos = 0; pos < n;) {
        const Char ca = ReadChar(cp, a, pos, n);
        const Char cb = ReadChar(cp, b, pos, n);
        if (ca.value != cb.value) return false;
        if (ca.value == 0) return true;
        pos += ca.width;
    }
    return true;
}

void TextCopyBytes(const CodePage& cp, char* dst, const char* src, size_t n) {
    size_t pos = 0;
    if (!cp.double_byte) {
        while (pos < n && src[pos] != '\0') {
            dst[pos] = src[pos];
            ++pos;
        }
    } else {
        while (pos < n) {
            const auto b = static_cast<unsigned char>(src[pos]);
            if (b == 0) break;
            if (!cp.IsLeadByte(b)) {
                dst[pos] = src[pos];
                ++pos;
                continue;
            }
            if (src[pos + 1] == '\0') break;  // a lead byte before the terminator ends the text
            if (pos + 1 == n) {
                // The character has one byte of room: it is replaced by a
                // zero byte and the copy ends.
                dst[pos] = '\0';
                return;
            }
            dst[pos] = src[pos];
            dst[pos + 1] = src[pos + 1];
            pos += 2;
        }
    }
    for (; pos < n; ++pos) dst[pos] = '\0';
}

}  // namespace kestrova
