// SPDX-License-Identifier: MIT
/* Counting replacements of the C allocator, for the test that a parse
 * allocates nothing. Built only with glibc, which exports its own
 * allocator under the __libc_ names, and never with a sanitizer, whose
 * runtime owns malloc. */
#include <stddef.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);
extern void __libc_free(void* block);

volatile int kestrova_test_counting = 0;
volatile int kestrova_test_allocations = 0;

static void Count(void) {
    if (kestrova_test_counting) kestrova_test_allocations = kestrova_test_allocations + 1;
}

void* malloc(size_t size) {
    Count();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    Count();
    return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
    Count();
    return __libc_realloc(block, size);
}

void free(void* block) {
    __libc_free(block);
}
