/* SPDX-License-Identifier: MIT */
/* The C compiler's view of the records (sysinfo_layout_c.c), for the C++
 * layout tests. */
#ifndef KESTROVA_TESTS_RECORD_LAYOUT_C_H
#define KESTROVA_TESTS_RECORD_LAYOUT_C_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    const char* name;
    size_t offset;
    size_t size;
    size_t element_size; /* one channel's, one preset's; the field's own size for one */
} kestrova_c_field;

typedef struct {
    size_t size;
    size_t count;
    const kestrova_c_field* fields; /* in declaration order */
} kestrova_c_record;

extern const kestrova_c_record kestrova_c_server_param;
extern const kestrova_c_record kestrova_c_sysinfo;

#ifdef __cplusplus
}
#endif

#endif
