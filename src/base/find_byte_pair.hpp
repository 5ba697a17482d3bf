// SPDX-License-Identifier: MIT
// Finding two given bytes that stand one after the other in a text.
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>

#include "fast_paths.hpp"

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
    const __m128i first = _mm_set1_epi8(a);
    const __m128i second = _mm_set1_epi8(b);
    const auto load = [](const char* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    };
    // 64 bytes at a time are searched for the first byte alone, which most
    // of a text does not hold; only where it stands is the pair checked.
    for (; end - p >= 65; p += 64) {
        const __m128i any = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(load(p), first), _mm_cmpeq_epi8(load(p + 16), first)),
            _mm_or_si128(_mm_cmpeq_epi8(load(p + 32), first), _mm_cmpeq_epi8(load(p + 48), first)));
        if (_mm_movemask_epi8(any) == 0) continue;
        for (size_t k = 0; k < 64; k += 16) {
            const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
                _mm_cmpeq_epi8(load(p + k), first), _mm_cmpeq_epi8(load(p + k + 1), second))));
            if (mask != 0) return p + k + std::countr_zero(mask);
        }
    }
    for (; end - p >= 17; p += 16) {
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(load(p), first), _mm_cmpeq_epi8(load(p + 1), second))));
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
