/* SPDX-License-Identifier: MIT */
/* Finding the parts of an explanation document in the C hosts' tests, as
 * bytes, without a JSON reader. */
#ifndef KESTROVA_DOCUMENT_SEARCH_H
#define KESTROVA_DOCUMENT_SEARCH_H

#include <stddef.h>
#include <stdio.h>
#include <string.h>

/* The length of the JSON object or string that begins at at, or 0 when
 * the document ends first. */
static inline size_t value_length(const char* at) {
    int depth = 0;
    int in_string = 0;
    const char* p;
    for (p = at; *p != '\0'; ++p) {
        if (in_string) {
            if (*p == '\\' && p[1] != '\0') {
                ++p;
            } else if (*p == '"') {
                in_string = 0;
                if (depth == 0) return (size_t)(p - at) + 1;
            }
        } else if (*p == '"') {
            in_string = 1;
        } else if (*p == '{' || *p == '[') {
            ++depth;
        } else if ((*p == '}' || *p == ']') && --depth == 0) {
            return (size_t)(p - at) + 1;
        }
    }
    return 0;
}

/* The object of line number in the document's "lines", or NULL; its
 * length in *length. */
static inline const char* line_object(const char* json, int number, size_t* length) {
    char head[32];
    const char* lines;
    const char* at;
    snprintf(head, sizeof head, "{\"line\": %d, ", number);
    lines = strstr(json, "\"lines\": [");
    at = lines == NULL ? NULL : strstr(lines, head);
    *length = at == NULL ? 0 : value_length(at);
    return *length == 0 ? NULL : at;
}

/* Whether the bytes [at, at + length) hold needle. */
static inline int holds(const char* at, size_t length, const char* needle) {
    const size_t n = strlen(needle);
    size_t i;
    for (i = 0; i + n <= length; ++i) {
        if (memcmp(at + i, needle, n) == 0) return 1;
    }
    return 0;
}

#endif /* KESTROVA_DOCUMENT_SEARCH_H */
