// SPDX-License-Identifier: MIT
// The code page under which the text helpers read a host's texts: fixed
// when the library loads, single-byte or double-byte with its lead bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrova {

// A code page as the text helpers see it: single-byte, or double-byte with
// its set of lead bytes.
struct CodePage {
    bool double_byte = false;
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
constexpr CodePage MakeDoubleByteCodePage(const LeadByteRange* ranges, size_t count) {
    CodePage cp;
    cp.double_byte = true;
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

}  // namespace kestrova
