// SPDX-License-Identifier: MIT
// Searching sixteen bytes at once with SSE2, where the build compiles the
// vector paths (KESTROVA_VECTOR_PATHS, fast_paths.hpp): a load puts sixteen
// bytes in a register, a comparison sets each byte that passes to 0xFF and
// every other to 0, and ByteBits gathers the bytes' top bits into one bit a
// byte, so the first hit is found by counting zeros. The word-at-a-time
// searches are word_search.hpp. This header holds every intrinsic of the
// library and the tool: the fast paths that use them, each with its block
// of conditions, stand beside their plain loops.
#pragma once

#include "fast_paths.hpp"

#if defined(KESTROVA_VECTOR_PATHS)
#include <emmintrin.h>

#include <cstdint>

namespace kestrova {

// Sixteen bytes in a vector register, or the result of comparing them.
using Bytes16 = __m128i;

// The sixteen bytes at p, which need no alignment.
inline Bytes16 Load16(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The eight bytes at p in the low half, zeros above them.
inline Bytes16 Load8(const char* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

// Each byte of v that equals c.
inline Bytes16 BytesEqual(Bytes16 v, char c) {
    return _mm_cmpeq_epi8(v, _mm_set1_epi8(c));
}

// Each byte of v that is below c, both taken as signed: every byte from
// 0x80 up is below any c from 0 to 0x7F.
inline Bytes16 BytesBelow(Bytes16 v, char c) {
    return _mm_cmplt_epi8(v, _mm_set1_epi8(c));
}

// The bytes that pass either test, and the bytes that pass both.
inline Bytes16 Either(Bytes16 a, Bytes16 b) {
    return _mm_or_si128(a, b);
}
inline Bytes16 Both(Bytes16 a, Bytes16 b) {
    return _mm_and_si128(a, b);
}

// One bit a byte of a comparison's result: bit i is set where byte i
// passed.
inline unsigned ByteBits(Bytes16 v) {
    return static_cast<unsigned>(_mm_movemask_epi8(v));
}

// One bit a word of the four 32-bit words at words (16-byte aligned): bit i
// is set where word i equals word.
inline uint32_t WordsEqual4(const uint32_t* words, uint32_t word) {
    const __m128i each = _mm_set1_epi32(static_cast<int>(word));
    const __m128i four = _mm_load_si128(reinterpret_cast<const __m128i*>(words));
    return static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(each, four))));
}

}  // namespace kestrova

#endif
