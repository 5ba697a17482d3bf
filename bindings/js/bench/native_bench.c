/* SPDX-License-Identifier: MIT */
/* The native side of the JavaScript benchmark (bench.js): the same calls
 * on the same inputs through the native library, timed the same way, the
 * fastest of 9 rounds. Prints one "name nanoseconds" line a measurement.
 *
 *   native_bench TEXT_FILE ROUNDS_SCALE */
#define _POSIX_C_SOURCE 199309L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "kestrova.h"

static const char* const kIds[] = {"QN5463-ABCDEFGHIJ", "KD5063-1T-MOVA", "KD4107-ABCDEFGHIJ",
                                   "XX0000-UNKNOWN"};

static double now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}

static volatile int sink;

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    FILE* f = fopen(argv[1], "rb");
    if (f == NULL) return 2;
    static char text[1 << 20];
    size_t n = fread(text, 1, sizeof text - 1, f);
    fclose(f);
    text[n] = 0;
    double scale = atof(argv[2]);
    static SysInfo info;
    ServerParam param;
    char name[KESTROVA_FRIENDLY_NAME_SIZE];
    /* 4,096 identification strings of one family, each with a mapped name
     * of its own. */
    static char fresh[4096][16];
    for (int i = 0; i < 4096; i++)
        snprintf(fresh[i], sizeof fresh[i], "QN5463-%04X-Z", (unsigned)i);
    double best[4] = {1e30, 1e30, 1e30, 1e30};
    long counts[4] = {(long)(20000 * scale), (long)(2000000 * scale), (long)(2000000 * scale),
                      (long)(2000000 * scale)};
    memset(&info, 0, sizeof info);
    for (int round = 0; round < 9; round++) {
        double t0 = now_ns();
        for (long i = 0; i < counts[0]; i++) sink += Kestrova_ParseSysInfo(text, &info);
        double t1 = now_ns();
        for (long i = 0; i < counts[1]; i++)
            sink += Kestrova_GetMappingFriendlyName(kIds[i & 3], name);
        double t2 = now_ns();
        for (long i = 0; i < counts[2]; i++)
            sink += Kestrova_GetParamForServer(kIds[i & 3], &param);
        double t3 = now_ns();
        for (long i = 0; i < counts[3]; i++)
            sink += Kestrova_GetParamForServer(fresh[i & 4095], &param);
        double t4 = now_ns();
        double t[4] = {(t1 - t0) / counts[0], (t2 - t1) / counts[1], (t3 - t2) / counts[2],
                       (t4 - t3) / counts[3]};
        for (int k = 0; k < 4; k++)
            if (t[k] < best[k]) best[k] = t[k];
    }
    printf("parseSysInfo %.1f\nfriendlyName %.2f\nserverParam %.2f\nserverParamFresh %.2f\n",
           best[0], best[1], best[2], best[3]);
    return 0;
}
