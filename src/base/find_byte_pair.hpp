// SPDX-License-Identifier: MIT
// Finding two given bytes that stand one after the other in a text.
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>

#include "fast_paths.hpp"
#include "vector_search.hpp"

namespace kestrova {

// The first place in [p, end) where the bytes a and b stand one after the
// other, or null. A device's text is full of other capital Ms (MP4V,
// MCAST); a pair of bytes passes over nearly all of them.
inline const char* FindBytePair(const char* p, const char* end, char a, char b) {
#if defined(KESTROVA_VECTOR_PATHS)
    // Fast path: sixteen places at a time.
    //   On entry: [p, end) is readable; nothing past end is read, so a
    //     load of 16 bytes at p + k + 1 needs 17 bytes left.
    //   On return or fall-through: no pair begins before p; fewer than 17
    //     (or 65) bytes are left for the plain loop below.
    //   Held equal to the plain loop by
    //   ScannerFastPaths.TheModelLineIsFoundAfterAnyNumberOfDecoys and
    //   SysInfoReference.EveryRecordByteAgreesWithAPlainParser.
    // Where the pair begins among the sixteen places at at.
    const auto pairs = [a, b](const char* at) {
        return ByteBits(Both(BytesEqual(Load16(at), a), BytesEqual(Load16(at + 1), b)));
    };
    // 64 bytes at a time are searched for the first byte alone, which most
    // of a text does not hold; only where it stands is the pair checked.
    for (; end - p >= 65; p += 64) {
        const Bytes16 any =
            Either(Either(BytesEqual(Load16(p), a), BytesEqual(Load16(p + 16), a)),
                   Either(BytesEqual(Load16(p + 32), a), BytesEqual(Load16(p + 48), a)));
        if (ByteBits(any) == 0) continue;
        for (size_t k = 0; k < 64; k += 16) {
            const unsigned mask = pairs(p + k);
            if (mask != 0) return p + k + std::countr_zero(mask);
        }
    }
    for (; end - p >= 17; p += 16) {
        const unsigned mask = pairs(p);
        if (mask != 0) return p + std::countr_zero(mask);
    }
#endif
    // The plain loop.
    for (; end - p >= 2; ++p) {
        p = static_cast<const char*>(std::memchr(p, a, static_cast<size_t>(end - p - 1)));
        if (p == nullptr) return nullptr;
        if (p[1] == b) return p;
    }
    return nullptr;
}

}  // namespace kestrova
