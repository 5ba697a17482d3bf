// SPDX-License-Identifier: MIT
// Text helpers shared by the lookups and the system-information parser.
//
// Every text the library handles is NUL-terminated 8-bit text read under one
// code page, fixed when the library loads. Under a single-byte code page the
// helpers are the plain byte-wise operations; under a double-byte one a lead
// byte and the byte after it form one character, and a lead byte directly
// followed by the terminator reads as the terminator. The code page is
// passed explicitly, so that its rules can be exercised on any platform.
#pragma once

#include <cstddef>

#include "code_page.hpp"

namespace kestrova {

// Whether a and b agree over their first n bytes (n = 0 always agrees).
bool TextPrefixEquals(const CodePage& cp, const char* a, const char* b, size_t n);

// Copies src into the n bytes at dst: the standard bounded copy, zero
// filled; no terminator when src has n characters or more. A double-byte
// character with one byte of room left becomes a zero byte and ends the
// copy.
void TextCopyBytes(const CodePage& cp, char* dst, const char* src, size_t n);

}  // namespace kestrova
