// SPDX-License-Identifier: MIT
// The global operator new and delete of the tests that count or refuse
// allocations, all eight forms, are replaced by replaced_new.cpp, which a
// test program builds in with the two functions below defined once.
#pragma once

#include <cstddef>

namespace kestrova::testing {

// A block of size bytes (size is never 0), or nullptr when the allocation
// is refused: operator new throws std::bad_alloc for it, the nothrow forms
// give nullptr.
void* AllocateBlock(std::size_t size) noexcept;
// Releases a block that AllocateBlock gave, or nullptr.
void ReleaseBlock(void* p) noexcept;

}  // namespace kestrova::testing
