// SPDX-License-Identifier: MIT
// The list of every friendly name that a host may enumerate, in table order,
// and its release.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrova {

// Where the friendly-name list gets its memory. The exports use the
// process heap; tests substitute an allocator that fails on demand.
struct Allocator {
    void* (*allocate_zeroed)(void* context, size_t size);
    void (*release)(void* context, void* block);
    void* context;
};

const Allocator& HeapAllocator();

// One block of kFriendlyNameBlockSize bytes a name, and the array of their
// pointers; on a failed allocation everything is released, nothing is
// written and the status is OUT_OF_MEMORY.
int32_t EnumerateFriendlyNames(const Allocator& alloc, char*** list, int32_t* count);
void FreeFriendlyNames(const Allocator& alloc, char*** list);

}  // namespace kestrova
