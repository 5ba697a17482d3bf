// SPDX-License-Identifier: MIT
// The text helpers' rules written out plainly, one character at a time,
// for the model and parser oracles. Under a single-byte code page they are
// the standard byte-wise operations; under a double-byte one a lead byte
// and the byte after it form one character, and a lead byte that is
// followed by the terminator, or stands in the last byte a comparison
// looks at, reads as the terminator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "code_pages.hpp"

namespace kestrova::oracle {

struct PlainCharacter {
    unsigned value = 0;  // 0 for the terminator
    size_t width = 0;    // bytes taken; 0 for the terminator
};

// The character at position of text, looking at no byte from limit on.
inline PlainCharacter ReadCharacter(const CodePage& page, const char* text, size_t position,
                                    size_t limit) {
    const auto first = static_cast<unsigned char>(text[position]);
    if (first == 0) return {};
    if (!page.IsLeadByte(first)) return {first, 1};
    if (position + 1 >= limit) return {};
    const auto trail = static_cast<unsigned char>(text[position + 1]);
    if (trail == 0) return {};
    return {first * 256u + trail, 2};
}

// Whether the first count bytes of the two texts hold the same characters.
inline bool PlainPrefixEquals(const CodePage& page, const char* left, const char* right,
                              size_t count) {
    if (!page.double_byte) return std::strncmp(left, right, count) == 0;
    size_t position = 0;
    while (position < count) {
        const PlainCharacter from_left = ReadCharacter(page, left, position, count);
        const PlainCharacter from_right = ReadCharacter(page, right, position, count);
        if (from_left.value != from_right.value) return false;
        if (from_left.value == 0) return true;
        position += from_left.width;  // equal characters take equal widths
    }
    return true;
}

// Whether the two texts hold the same characters up to a common terminator.
inline bool PlainEquals(const CodePage& page, const char* left, const char* right) {
    if (!page.double_byte) return std::strcmp(left, right) == 0;
    return PlainPrefixEquals(page, left, right, SIZE_MAX);
}

// The bounded copy: whole characters while they fit, a character with one
// byte of room left becomes a zero byte and ends the copy, a lead byte
// before the terminator ends the text, and zero bytes fill the rest of the
// count bytes. Bytes are read and written in text order, so that a copy
// between overlapping buffers reads what it has already written.
inline void PlainCopyBytes(const CodePage& page, char* destination, const char* source,
                           size_t count) {
    size_t position = 0;
    while (position < count && source[position] != '\0') {
        if (!page.IsLeadByte(static_cast<unsigned char>(source[position]))) {
            destination[position] = source[position];
            ++position;
        } else if (source[position + 1] == '\0' || position + 1 == count) {
            break;
        } else {
            destination[position] = source[position];
            destination[position + 1] = source[position + 1];
            position += 2;
        }
    }
    for (; position < count; ++position) destination[position] = '\0';
}

}  // namespace kestrova::oracle
