/* SPDX-License-Identifier: MIT */
/* Replacements of the C allocator that can refuse an allocation, for the
 * test that the explanation library hands back OUT_OF_MEMORY and leaks
 * nothing whichever allocation fails. Built only with glibc, which exports
 * its own allocator under the __libc_ names, and never with a sanitizer,
 * whose runtime owns malloc. */
#include <stddef.h>

#include "failing_alloc.h"

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);
extern void __libc_free(void* block);

void* malloc(size_t size) {
    void* p;
    if (kestrova_test_refuse()) return NULL;
    p = __libc_malloc(size);
    if (p != NULL) kestrova_test_live(1);
    return p;
}

void* calloc(size_t count, size_t size) {
    void* p;
    if (kestrova_test_refuse()) return NULL;
    p = __libc_calloc(count, size);
    if (p != NULL) kestrova_test_live(1);
    return p;
}

void* realloc(void* block, size_t size) {
    void* p;
    if (kestrova_test_refuse()) return NULL;
    p = __libc_realloc(block, size);
    if (block == NULL && p != NULL) kestrova_test_live(1);
    if (block != NULL && size == 0 && p == NULL) kestrova_test_live(-1);
    return p;
}

void free(void* block) {
    if (block != NULL) kestrova_test_live(-1);
    __libc_free(block);
}
