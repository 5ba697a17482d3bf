// Text helpers shared by the lookups and the system-information parser.
//
// Every text the library handles is NUL-terminated 8-bit text read under one
// code page, fixed when the library loads. Under a single-byte code page the
// helpers are the plain byte-wise operations; under a double-byte one a lead
// byte and the byte after it form one character, and a lead byte directly
// followed by the terminator reads as the terminator.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrova {

// A code page as the text helpers see it: single-byte, or double-byte with
// its set of lead bytes.
struct CodePage {
    bool double_byte = false;
    uint32_t id = 0;              // the platform's number for it, 0 where it has none
    uint64_t lead_bytes[4] = {};  // bit b set when byte b is a lead byte

    [[nodiscard]] constexpr bool IsLeadByte(unsigned char b) const {
        return double_byte && ((lead_bytes[b >> 6] >> (b & 63)) & 1u) != 0;
    }
};

struct LeadByteRange {
    unsigned char first;
    unsigned char last;
};

// Builds a double-byte code page from its lead-byte ranges (the form in
// which the platform reports them).
constexpr CodePage MakeDoubleByteCodePage(uint32_t id, const LeadByteRange* ranges, size_t count) {
    CodePage cp;
    cp.double_byte = true;
    cp.id = id;
    for (size_t r = 0; r < count; ++r) {
        for (unsigned b = ranges[r].first; b <= ranges[r].last; ++b) {
            cp.lead_bytes[b >> 6] |= uint64_t{1} << (b & 63);
        }
    }
    return cp;
}

inline constexpr CodePage kSingleByteCodePage{};

// The code page captured when the library was loaded.
const CodePage& ActiveCodePage();

// The helpers take the code page explicitly so that its rules can be
// exercised on any platform; the short forms use the active one.
bool TextEquals(const CodePage& cp, const char* a, const char* b);
bool TextPrefixEquals(const CodePage& cp, const char* a, const char* b, size_t n);
void TextCopyBytes(const CodePage& cp, char* dst, const char* src, size_t n);

inline bool TextEquals(const char* a, const char* b) {
    return TextEquals(ActiveCodePage(), a, b);
}
inline bool TextPrefixEquals(const char* a, const char* b, size_t n) {
    return TextPrefixEquals(ActiveCodePage(), a, b, n);
}
inline void TextCopyBytes(char* dst, const char* src, size_t n) {
    TextCopyBytes(ActiveCodePage(), dst, src, n);
}

// Standard decimal conversion to a signed 32-bit integer: leading white
// space, one optional sign, digits up to the first other character. No
// digits give 0; values outside the 32-bit range saturate.
int32_t DecimalToInt32(const char* text);

// Length of text, looking at no more than max bytes.
constexpr size_t BoundedLength(const char* text, size_t max) {
    size_t n = 0;
    while (n < max && text[n] != '\0') ++n;
    return n;
}

// Length and byte-wise equality of the built-in table texts, for the checks
// and derived data made of them when the library is built. (Texts from a
// host go through the code-page helpers above.)
constexpr size_t TableTextLength(const char* text) {
    return BoundedLength(text, SIZE_MAX);
}

constexpr bool TableTextsEqual(const char* a, const char* b) {
    size_t i = 0;
    while (a[i] != '\0' && a[i] == b[i]) ++i;
    return a[i] == b[i];
}

}  // namespace kestrova
