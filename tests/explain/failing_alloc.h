/* SPDX-License-Identifier: MIT */
/* The allocator of the out-of-memory test: while armed, it counts the
 * allocations made and refuses the one numbered kestrova_test_fail_at (from
 * 0); it keeps the number of blocks live throughout. */
#ifndef KESTROVA_FAILING_ALLOC_H
#define KESTROVA_FAILING_ALLOC_H

#ifdef __cplusplus
extern "C" {
#endif

/* Whether the next allocation is refused; counts it. */
int kestrova_test_refuse(void);
/* Adds delta to the blocks live. */
void kestrova_test_live(int delta);

#ifdef __cplusplus
}
#endif

#endif
