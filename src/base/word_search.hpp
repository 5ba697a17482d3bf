// SPDX-License-Identifier: MIT
// Searching a word of eight bytes at once: each byte of a word that equals
// a given byte is flagged in its top bit, so a loop over a text tests eight
// bytes in a few instructions and finds the first hit by counting zeros.
// Only on little-endian machines (kWordPaths), where the lowest flag is the
// first byte in the text.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace kestrova {

inline constexpr uint64_t kEveryByte = 0x0101010101010101u;
inline constexpr uint64_t kHighBits = 0x8080808080808080u;

// Flags every zero byte of v in its top bit. A flag above a real zero may
// be false (a borrow runs on), so only the lowest flag is to be read.
constexpr uint64_t ZeroBytes(uint64_t v) {
    return (v - kEveryByte) & ~v & kHighBits;
}

// Flags the bytes of word that equal c; as with ZeroBytes, the lowest flag
// is exact.
constexpr uint64_t BytesEqualTo(uint64_t word, char c) {
    return ZeroBytes(word ^ (kEveryByte * static_cast<unsigned char>(c)));
}

// The byte offset of the lowest flag, for flags != 0.
constexpr size_t FirstFlaggedByte(uint64_t flags) {
    return static_cast<size_t>(std::countr_zero(flags)) >> 3;
}

}  // namespace kestrova
