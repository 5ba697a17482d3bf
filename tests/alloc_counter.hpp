// SPDX-License-Identifier: MIT
// The allocation counter of the no-heap tests. The counting replacements of
// the C allocator (sysinfo_alloc_hooks.c, glibc without a sanitizer) or of
// operator new bump kestrova_test_allocations while kestrova_test_counting
// is set.
#pragma once

extern "C" volatile int kestrova_test_counting;
extern "C" volatile int kestrova_test_allocations;

namespace kestrova::testing {

// Allocations made while fn runs.
template <class Fn>
int AllocationsDuring(Fn fn) {
    kestrova_test_allocations = 0;
    kestrova_test_counting = 1;
    fn();
    kestrova_test_counting = 0;
    return kestrova_test_allocations;
}

}  // namespace kestrova::testing
