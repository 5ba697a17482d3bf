/* SPDX-License-Identifier: MIT */
/* Prints the explanation library's document of standard input's text, or
 * with "--id ID" of an identification string, followed by a line end: what
 * the tool's --json --explain must print, "input" aside. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kestrova_explain.h"

int main(int argc, char** argv) {
    char* json = NULL;
    size_t length = 0;
    int status;
    if (argc == 3 && strcmp(argv[1], "--id") == 0) {
        status = KestrovaExplain_Id(argv[2], &json, &length);
    } else {
        size_t size = 0, room = 1 << 16, n;
        char* text = malloc(room);
        if (text == NULL) return 3;
        while ((n = fread(text + size, 1, room - size, stdin)) != 0) {
            size += n;
            if (size == room) {
                char* more = realloc(text, room *= 2);
                if (more == NULL) return 3;
                text = more;
            }
        }
        status = KestrovaExplain_SysInfo(text, size, &json, &length);
        free(text);
    }
    if (status != KESTROVA_STATUS_OK) return 3;
    fwrite(json, 1, length, stdout);
    putchar('\n');
    KestrovaExplain_Free(json);
    return 0;
}
