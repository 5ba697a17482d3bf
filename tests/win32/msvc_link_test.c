// SPDX-License-Identifier: MIT
/* A host as MSVC's tool chain builds it: no MinGW runtime, linked by an
 * MSVC-compatible linker (with /SAFESEH on 32-bit, as MSVC links by
 * default) against kestrova.lib alone, so that the import library and the
 * calling convention are those an MSVC host sees. The exit code tells
 * which step went wrong. */
#include "kestrova.h"

int test_entry(void) {
    uint8_t major = 0, minor = 0, patch = 0, build = 0;
    if (Kestrova_GetVersionInfo(&major, &minor, &patch, &build) != KESTROVA_STATUS_OK) return 2;
    if (major != 4 || minor != 2 || patch != 0 || build != 2) return 3;
    char name[KESTROVA_FRIENDLY_NAME_SIZE];
    if (Kestrova_GetMappingFriendlyName("QN5063-4K12345", name) != KESTROVA_STATUS_OK) return 4;
    static const char expected[] = "QN546312345";
    for (int i = 0; i < KESTROVA_FRIENDLY_NAME_SIZE; ++i) {
        if (name[i] != expected[i]) return 5;
    }
    return 0;
}
