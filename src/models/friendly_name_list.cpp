// SPDX-License-Identifier: MIT
#include "friendly_name_list.hpp"

#include <cstdlib>
#include <cstring>

#include "kestrova.h"
#include "model_tables.hpp"

namespace kestrova {
namespace {

// The context is ignored because the C heap needs no state. The zero fill matters:
// EnumerateFriendlyNames tells unfilled slots by their null pointers.
void* HeapAllocateZeroed(void*, size_t size) {
    return std::calloc(1, size);
}
void HeapRelease(void*, void* block) {
    std::free(block);
}

constexpr Allocator kHeapAllocator{HeapAllocateZeroed, HeapRelease, nullptr};

constexpr size_t kListSize = FriendlyNameTable.size();

}  // namespace

const Allocator& HeapAllocator() {
    return kHeapAllocator;
}

int32_t EnumerateFriendlyNames(const Allocator& alloc, char*** list, int32_t* count) {
    auto** slots =
        static_cast<char**>(alloc.allocate_zeroed(alloc.context, kListSize * sizeof(char*)));
    if (slots == nullptr) return KESTROVA_STATUS_OUT_OF_MEMORY;
    for (size_t i = 0; i < kListSize; ++i) {
        slots[i] = static_cast<char*>(alloc.allocate_zeroed(alloc.context, kFriendlyNameBlockSize));
        if (slots[i] == nullptr) {
            // Slots not yet reached are still null from the zeroed array, so a failure at i = 2
            // releases blocks 0 and 1 and skips the rest.
            for (size_t j = 0; j < kListSize; ++j) {
                if (slots[j] != nullptr) alloc.release(alloc.context, slots[j]);
            }
            alloc.release(alloc.context, slots);
            return KESTROVA_STATUS_OUT_OF_MEMORY;
        }
        static_assert(sizeof(FriendlyNameRow{}.FriendlyName) <= kFriendlyNameBlockSize);
        // The whole fixed-size field is copied, so no length is measured; block bytes past it stay
        // zero.
        std::memcpy(slots[i], FriendlyNameTable[i].FriendlyName,
                    sizeof(FriendlyNameRow{}.FriendlyName));
    }
    *list = slots;
    *count = static_cast<int32_t>(kListSize);
    return KESTROVA_STATUS_OK;
}

// Needs the allocator that made the list. Nulling *list at the end makes a repeated call through
// the same variable do nothing.
void FreeFriendlyNames(const Allocator& alloc, char*** list) {
    char** slots = *list;
    if (slots == nullptr) return;
    // Blocks go first, since their pointers are read from the array.
    for (size_t i = 0; i < kListSize; ++i) alloc.release(alloc.context, slots[i]);
    alloc.release(alloc.context, slots);
    *list = nullptr;
}

}  // namespace kestrova
