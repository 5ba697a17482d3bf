// SPDX-License-Identifier: MIT
/* msvc_link_test.c's host for kestrova_explain.lib: no MinGW runtime,
 * linked by an MSVC-compatible linker (with /SAFESEH on 32-bit) against
 * kestrova_explain.lib alone. It explains a text with a misspelt key,
 * finds the suggestion in the document and frees it. The exit code tells
 * which step went wrong. */
#include "kestrova_explain.h"

/* Whether the n bytes at text hold needle (no C runtime to ask). */
static int holds(const char* text, size_t n, const char* needle) {
    size_t k = 0;
    while (needle[k] != '\0') ++k;
    for (size_t i = 0; i + k <= n; ++i) {
        size_t j = 0;
        while (j < k && text[i + j] == needle[j]) ++j;
        if (j == k) return 1;
    }
    return 0;
}

int test_entry(void) {
    static const char text[] = "Model=KD4066-0001\nCapVerison=2.0\n";
    char* json = 0;
    size_t length = 0;
    if (KestrovaExplain_SysInfo(0, 0, &json, &length) != KESTROVA_STATUS_NOT_FOUND) return 2;
    if (json != 0 || length != 0) return 3;
    if (KestrovaExplain_SysInfo(text, sizeof text - 1, &json, &length) != KESTROVA_STATUS_OK) {
        return 4;
    }
    if (json == 0 || json[length] != '\0') return 5;
    if (!holds(json, length, "\"schema_version\": 1, ")) return 6;
    if (!holds(json, length, "\"suggestion\": \"CapVersion\"")) return 7;
    KestrovaExplain_Free(json);
    return 0;
}
