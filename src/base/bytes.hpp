// SPDX-License-Identifier: MIT
// Byte comparisons and copies of known small sizes, done with a few wide
// loads and stores instead of a call into the C library: the lookups and
// the parser do them on every line and every identification string. None
// reads or writes a byte outside the ranges it is given.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fast_paths.hpp"

namespace kestrova {

// The first n bytes of text as one number, byte i in bits 8i to 8i+7.
constexpr uint64_t PackBytes(const char* text, size_t n) {
    uint64_t packed = 0;
    for (size_t i = 0; i < n; ++i) {
        packed |= uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
    }
    return packed;
}

// The same number at run time, read with as few loads as the byte order
// allows; each load goes straight to a register, since a number put
// together in memory from narrower stores makes the wider read wait.
// Reads exactly N bytes.
template <size_t N>
uint64_t LoadBytes(const char* text) {
    static_assert(N <= 8);
    if constexpr (std::endian::native != std::endian::little) {
        return PackBytes(text, N);
    } else if constexpr (N == 8) {
        uint64_t all;
        std::memcpy(&all, text, 8);
        return all;
    } else if constexpr (N >= 4) {
        uint32_t low;
        std::memcpy(&low, text, 4);
        return low | (LoadBytes<N - 4>(text + 4) << 32);
    } else if constexpr (N >= 2) {
        uint16_t low;
        std::memcpy(&low, text, 2);
        return low | (LoadBytes<N - 2>(text + 2) << 16);
    } else if constexpr (N == 1) {
        return static_cast<unsigned char>(text[0]);
    } else {
        return 0;
    }
}

// Whether a[0, n) and b[0, n) hold the same bytes, for 4 <= n.
inline bool SameBytes(const char* a, const char* b, size_t n) {
    if constexpr (!kWordPaths) return std::memcmp(a, b, n) == 0;  // the plain path
    // Fast path: words of four or eight bytes.
    //   On entry: 4 <= n; a[0, n) and b[0, n) are readable.
    //   On return: the same answer as memcmp; no byte past n is read, as
    //     the last word overlaps the one before it.
    //   Held equal to the plain path by Scanner.VerdictOnEveryLine and
    //   SysInfoReference.EveryRecordByteAgreesWithAPlainParser.
    if (n < 8) {
        return LoadBytes<4>(a) == LoadBytes<4>(b) &&
               LoadBytes<4>(a + n - 4) == LoadBytes<4>(b + n - 4);
    }
    for (size_t i = 0; i + 8 < n; i += 8) {
        if (LoadBytes<8>(a + i) != LoadBytes<8>(b + i)) return false;
    }
    return LoadBytes<8>(a + n - 8) == LoadBytes<8>(b + n - 8);
}

// Copies n bytes, W <= n <= 2W, as two moves of W bytes that overlap; both
// are read before either is written.
template <size_t W>
void CopyTwoWords(char* dst, const char* src, size_t n) {
    char head[W];
    char tail[W];
    std::memcpy(head, src, W);
    std::memcpy(tail, src + n - W, W);
    std::memcpy(dst, head, W);
    std::memcpy(dst + n - W, tail, W);
}

// Copies n bytes, n <= 32, in at most two overlapping moves of one width.
inline void CopySmall(char* dst, const char* src, size_t n) {
    if (n >= 16) {
        CopyTwoWords<16>(dst, src, n);
    } else if (n >= 8) {
        CopyTwoWords<8>(dst, src, n);
    } else if (n >= 4) {
        CopyTwoWords<4>(dst, src, n);
    } else {
        for (size_t i = 0; i < n; ++i) dst[i] = src[i];
    }
}

}  // namespace kestrova
