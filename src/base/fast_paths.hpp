// SPDX-License-Identifier: MIT
// Which fast paths this build compiles. Every fast path of the library sits
// beside the plain loop that it replaces and gives the same result; a
// portable build (KESTROVA_PORTABLE, a CMake option) compiles the plain
// loops alone, so that they are built and tested on every platform too.
//
// Each fast path opens with a short block: what it assumes "On entry", what
// holds "On return", and the test by which it is "Held equal" to the plain
// path. A new one follows the same form, and is switched by one of the two
// below.
//
// - KESTROVA_VECTOR_PATHS: the sixteen-byte SSE2 searches and comparisons,
//   where the compiler targets SSE2 (every x86-64), written with the
//   helpers of vector_search.hpp, which alone holds the intrinsics.
// - kWordPaths: the eight-byte searches and comparisons of a word at a
//   time, and the lookups' hash over packed names, on little-endian
//   machines, where byte i of a loaded word is bits 8i to 8i+7.
#pragma once

#include <bit>

#if !defined(KESTROVA_PORTABLE) && defined(__SSE2__)
#define KESTROVA_VECTOR_PATHS 1
#endif

// For the few helpers of a fast path that have more than one caller and
// must still be inlined into each, as a call would cost more than the work.
#if defined(__GNUC__)
#define KESTROVA_ALWAYS_INLINE [[gnu::always_inline]] inline
#define KESTROVA_INLINE_LAMBDA __attribute__((always_inline))
#else
#define KESTROVA_ALWAYS_INLINE inline
#define KESTROVA_INLINE_LAMBDA
#endif

namespace kestrova {

#if defined(KESTROVA_PORTABLE)
inline constexpr bool kWordPaths = false;
#else
inline constexpr bool kWordPaths = std::endian::native == std::endian::little;
#endif

}  // namespace kestrova
