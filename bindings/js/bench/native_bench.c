/* SPDX-License-Identifier: MIT */
/* The native side of the JavaScript benchmark (bench.js): the same calls
 * on the same inputs through the native library, timed the same way, the
 * fastest of 9 rounds. Prints one "name nanoseconds" line a measurement:
 * "parse:FILE" for each text, then the lookups over the identification
 * strings of IDS_FILE (one a line, each different: "friendlyName",
 * "serverParam"), over four strings again and again ("friendlyName4",
 * "serverParam4"), and "version", the smallest export.
 *
 *   native_bench IDS_FILE ROUNDS_SCALE TEXT_FILE... */
#define _POSIX_C_SOURCE 199309L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "kestrova.h"

static const char* const kIds[] = {"QN5463-ABCDEFGHIJ", "KD5063-1T-MOVA", "KD4107-ABCDEFGHIJ",
                                   "XX0000-UNKNOWN"};
enum { kFleetSize = 4096, kIdSize = 64 };

static double now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}

static volatile int sink;
static char fleet[kFleetSize][kIdSize];

static char* read_text(const char* path) {
    FILE* f = fopen(path, "rb");
    if (f == NULL) return NULL;
    static char buffer[1 << 20];
    size_t n = fread(buffer, 1, sizeof buffer - 1, f);
    fclose(f);
    char* text = malloc(n + 1);
    if (text == NULL) return NULL;
    memcpy(text, buffer, n);
    text[n] = 0;
    return text;
}

static const char* base_name(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash == NULL ? path : slash + 1;
}

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    FILE* f = fopen(argv[1], "r");
    if (f == NULL) return 2;
    int ids = 0;
    while (ids < kFleetSize && fgets(fleet[ids], kIdSize, f) != NULL) {
        fleet[ids][strcspn(fleet[ids], "\n")] = 0;
        ids++;
    }
    fclose(f);
    if (ids != kFleetSize) return 2;
    const double scale = atof(argv[2]);
    static SysInfo info;
    ServerParam param;
    char name[KESTROVA_FRIENDLY_NAME_SIZE];
    memset(&info, 0, sizeof info);
    for (int t = 3; t < argc; t++) {
        char* text = read_text(argv[t]);
        if (text == NULL) return 2;
        const long count = (long)(20000 * scale * (8192.0 / (double)(strlen(text) + 512)));
        double best = 1e30;
        for (int round = 0; round < 9; round++) {
            const double t0 = now_ns();
            for (long i = 0; i < count; i++) sink += Kestrova_ParseSysInfo(text, &info);
            const double ns = (now_ns() - t0) / (double)count;
            if (ns < best) best = ns;
        }
        printf("parse:%s %.1f\n", base_name(argv[t]), best);
        free(text);
    }
    const long count = (long)(2000000 * scale);
    double best[5] = {1e30, 1e30, 1e30, 1e30, 1e30};
    unsigned char major, minor, patch, build;
    for (int round = 0; round < 9; round++) {
        double t[6];
        t[0] = now_ns();
        for (long i = 0; i < count; i++)
            sink += Kestrova_GetMappingFriendlyName(fleet[i & (kFleetSize - 1)], name);
        t[1] = now_ns();
        for (long i = 0; i < count; i++)
            sink += Kestrova_GetParamForServer(fleet[i & (kFleetSize - 1)], &param);
        t[2] = now_ns();
        for (long i = 0; i < count; i++) sink += Kestrova_GetMappingFriendlyName(kIds[i & 3], name);
        t[3] = now_ns();
        for (long i = 0; i < count; i++) sink += Kestrova_GetParamForServer(kIds[i & 3], &param);
        t[4] = now_ns();
        for (long i = 0; i < count; i++)
            sink += Kestrova_GetVersionInfo(&major, &minor, &patch, &build);
        t[5] = now_ns();
        for (int k = 0; k < 5; k++) {
            const double ns = (t[k + 1] - t[k]) / (double)count;
            if (ns < best[k]) best[k] = ns;
        }
    }
    printf(
        "friendlyName %.2f\nserverParam %.2f\nfriendlyName4 %.2f\nserverParam4 %.2f\nversion "
        "%.2f\n",
        best[0], best[1], best[2], best[3], best[4]);
    return 0;
}
