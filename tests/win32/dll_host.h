/* SPDX-License-Identifier: MIT */
/* What the Windows hosts of the DLLs share: the count of checks, the
 * export table checked by name and by ordinal, the stack check of a
 * 32-bit export, and the ANSI code page the host runs under. Each host is
 * one source file that includes this once. */
#ifndef KESTROVA_DLL_HOST_H
#define KESTROVA_DLL_HOST_H

#include <windows.h>

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "measure_stack.h"

static int checks = 0;
static int failures = 0;

static inline void check(int cond, const char* what) {
    ++checks;
    if (!cond) {
        fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

/* Each of the count exports, names[i] at ordinal i + 1, is exported by
 * name and by ordinal as the same function, which by_ordinal[i] is given;
 * nothing is exported past the last ordinal, and by name none of
 * not_exported nor the runtime's entry points. */
static inline void check_export_table(HMODULE dll, const char* const* names, int count,
                                      const char* const* not_exported, size_t not_exported_count,
                                      AnyFunction* by_ordinal) {
    char what[160];
    for (int i = 0; i < count; ++i) {
        AnyFunction named = (AnyFunction)GetProcAddress(dll, names[i]);
        AnyFunction numbered = (AnyFunction)GetProcAddress(dll, MAKEINTRESOURCEA(i + 1));
        snprintf(what, sizeof what, "%s is exported by name", names[i]);
        check(named != NULL, what);
        snprintf(what, sizeof what, "ordinal %d is %s", i + 1, names[i]);
        check(numbered != NULL && numbered == named, what);
        by_ordinal[i] = numbered;
    }
    snprintf(what, sizeof what, "no export past ordinal %d", count);
    check(GetProcAddress(dll, MAKEINTRESOURCEA(count + 1)) == NULL, what);
    static const char* const kRuntime[] = {
        "DllMain",
        "DllMain@12",
        "_DllMain@12",
        "DllEntryPoint",
    };
    const size_t runtime_count = sizeof kRuntime / sizeof kRuntime[0];
    for (size_t i = 0; i < not_exported_count + runtime_count; ++i) {
        const char* name =
            i < not_exported_count ? not_exported[i] : kRuntime[i - not_exported_count];
        snprintf(what, sizeof what, "%s is not exported", name);
        check(GetProcAddress(dll, name) == NULL, what);
    }
}

#if defined(__i386__)
/* The export fn, named name, called as a C caller calls it with argc
 * arguments, leaves ESP where it was (the callee removes its arguments)
 * and, when has_result, returns expected. */
static inline void check_stack_of(AnyFunction fn, const char* name, int32_t argc, void* const* args,
                                  int has_result, int32_t expected) {
    int32_t result = 0x5555;
    const int32_t moved = call_measuring_stack(fn, argc, args, &result);
    char what[160];
    snprintf(what, sizeof what, "%s removes its %d argument(s) (ESP moved by %d), returns %d", name,
             (int)argc, (int)moved, (int)result);
    check(moved == 0 && (!has_result || result == expected), what);
}
#endif

/* The ANSI code page, printed, with its CPINFO in *info and whether it
 * has lead bytes in *double_byte; checked against the code page that the
 * host's first argument expects, when it has one. */
static inline UINT check_ansi_code_page(int argc, char** argv, CPINFO* info, int* double_byte) {
    const UINT acp = GetACP();
    memset(info, 0, sizeof *info);
    GetCPInfo(acp, info);
    *double_byte = info->MaxCharSize == 2 && info->LeadByte[0] != 0;
    printf("ANSI code page %u (%s)\n", acp, *double_byte ? "double-byte" : "single-byte");
    if (argc > 1) {
        char what[80];
        snprintf(what, sizeof what, "the ANSI code page is %s", argv[1]);
        check(acp == (UINT)strtoul(argv[1], NULL, 10), what);
    }
    return acp;
}

#endif /* KESTROVA_DLL_HOST_H */
