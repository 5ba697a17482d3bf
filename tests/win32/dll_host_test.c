// SPDX-License-Identifier: MIT
/* A Windows host that loads kestrova.dll at run time, as most hosts do:
 * every export by name and by ordinal, the version resource, the calling
 * convention, and the ANSI code page under which the mapping reads an
 * identification string.
 *
 *   dll_host_test [expected ANSI code page]
 *
 * Under Wine the ANSI code page follows LC_ALL (ja_JP.UTF-8 gives 932),
 * unless the program's manifest asks for UTF-8 (dll_host_test_utf8). */
#include <windows.h>

#include <locale.h>
#include <mbctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dll_host.h"
#include "kestrova.h"

/* The exports in ordinal order. */
static const char* const kExportNames[] = {
    "Kestrova_EnumerateSupportingMode",         /* 1 */
    "Kestrova_FreeFriendlyNameList",            /* 2 */
    "Kestrova_GetDataFilePath",                 /* 3 */
    "Kestrova_GetMappingFriendlyName",          /* 4 */
    "Kestrova_GetParamForServer",               /* 5 */
    "Kestrova_GetParamForServerByFriendlyName", /* 6 */
    "Kestrova_GetVersionInfo",                  /* 7 */
    "Kestrova_ParseSysInfo",                    /* 8 */
    "Kestrova_SetDataFilePath",                 /* 9 */
};
#define EXPORT_COUNT 9

/* Pointers typed from the header's own declarations, so that every call
 * below uses the calling convention a host compiled against it uses. */
static struct {
    __typeof__(&Kestrova_EnumerateSupportingMode) EnumerateSupportingMode;
    __typeof__(&Kestrova_FreeFriendlyNameList) FreeFriendlyNameList;
    __typeof__(&Kestrova_GetDataFilePath) GetDataFilePath;
    __typeof__(&Kestrova_GetMappingFriendlyName) GetMappingFriendlyName;
    __typeof__(&Kestrova_GetParamForServer) GetParamForServer;
    __typeof__(&Kestrova_GetParamForServerByFriendlyName) GetParamForServerByFriendlyName;
    __typeof__(&Kestrova_GetVersionInfo) GetVersionInfo;
    __typeof__(&Kestrova_ParseSysInfo) ParseSysInfo;
    __typeof__(&Kestrova_SetDataFilePath) SetDataFilePath;
} api;

static AnyFunction by_ordinal[EXPORT_COUNT];

/* GetProcAddress returns one function type for all; going through
 * void (*)(void) converts it to the real one without a cast warning. */
#define BIND(field, index) (api.field = (__typeof__(api.field))(AnyFunction)by_ordinal[index])

static void check_exports(HMODULE dll) {
    /* Neither the decorated forms of a 32-bit build nor anything of the
     * runtime (check_export_table) is exported. */
    static const char* const kNotExported[] = {
        "_Kestrova_GetVersionInfo@16",
        "Kestrova_GetVersionInfo@16",
        "_Kestrova_GetVersionInfo",
    };
    check_export_table(dll, kExportNames, EXPORT_COUNT, kNotExported,
                       sizeof kNotExported / sizeof kNotExported[0], by_ordinal);
    if (failures != 0) return;
    BIND(EnumerateSupportingMode, 0);
    BIND(FreeFriendlyNameList, 1);
    BIND(GetDataFilePath, 2);
    BIND(GetMappingFriendlyName, 3);
    BIND(GetParamForServer, 4);
    BIND(GetParamForServerByFriendlyName, 5);
    BIND(GetVersionInfo, 6);
    BIND(ParseSysInfo, 7);
    BIND(SetDataFilePath, 8);
}

static void check_version_resource(HMODULE dll) {
    char path[MAX_PATH];
    check(GetModuleFileNameA(dll, path, sizeof path) != 0, "the DLL's path is known");
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    check(size != 0, "the DLL has a version resource");
    if (size == 0) return;
    void* block = malloc(size);
    if (block == NULL || !GetFileVersionInfoA(path, 0, size, block)) {
        check(0, "the version resource can be read");
        free(block);
        return;
    }
    VS_FIXEDFILEINFO* fixed = NULL;
    UINT fixed_size = 0;
    check(VerQueryValueA(block, "\\", (void**)&fixed, &fixed_size) && fixed != NULL &&
              fixed_size >= sizeof *fixed,
          "the version resource has its fixed part");
    if (fixed != NULL) {
        const DWORD ms = MAKELONG(KESTROVA_VERSION_MINOR, KESTROVA_VERSION_MAJOR);
        const DWORD ls = MAKELONG(KESTROVA_VERSION_BUILD, KESTROVA_VERSION_PATCH);
        check(fixed->dwSignature == 0xFEEF04BDu, "fixed version signature");
        check(fixed->dwFileVersionMS == ms && fixed->dwFileVersionLS == ls,
              "FILEVERSION is the header's version");
        check(fixed->dwProductVersionMS == ms && fixed->dwProductVersionLS == ls,
              "PRODUCTVERSION is the header's version");
        check(fixed->dwFileType == VFT_DLL, "the file is a DLL");
    }
    static const char* const kStrings[][2] = {
        {"\\StringFileInfo\\040904B0\\FileVersion", KESTROVA_VERSION_STRING},
        {"\\StringFileInfo\\040904B0\\ProductVersion", KESTROVA_VERSION_STRING},
        {"\\StringFileInfo\\040904B0\\OriginalFilename", "kestrova.dll"},
        {"\\StringFileInfo\\040904B0\\ProductName", "kestrova"},
    };
    for (size_t i = 0; i < sizeof kStrings / sizeof kStrings[0]; ++i) {
        char* value = NULL;
        UINT length = 0;
        char what[160];
        snprintf(what, sizeof what, "%s is \"%s\"", kStrings[i][0], kStrings[i][1]);
        check(VerQueryValueA(block, kStrings[i][0], (void**)&value, &length) && value != NULL &&
                  strcmp(value, kStrings[i][1]) == 0,
              what);
    }
    free(block);

    uint8_t v[4] = {0, 0, 0, 0};
    check(api.GetVersionInfo(&v[0], &v[1], &v[2], &v[3]) == KESTROVA_STATUS_OK && v[0] == 4 &&
              v[1] == 2 && v[2] == 0 && v[3] == 2,
          "Kestrova_GetVersionInfo reports the resource's version");
}

#if defined(__i386__)
static void check_stack(int ordinal, int32_t argc, void* const* args, int32_t expected) {
    check_stack_of(by_ordinal[ordinal - 1], kExportNames[ordinal - 1], argc, args, 1, expected);
}

/* Every export, called with good arguments, leaves ESP where it was. */
static void check_calling_convention(void) {
    uint8_t v[4];
    char friendly[16];
    char path[KESTROVA_DATA_FILE_PATH_SIZE];
    ServerParam param;
    static SysInfo info;
    char** list = NULL;
    int32_t count = 0;
    char set_path[] = "C:\\kestrova\\data.bin";
    char id[] = "QN5463-ABCDEF";
    char text[] = "Model=QN5463\nHostName=cam\n";
    void* version_args[] = {&v[0], &v[1], &v[2], &v[3]};
    void* set_args[] = {set_path};
    void* get_args[] = {path};
    void* map_args[] = {id, friendly};
    void* param_args[] = {id, &param};
    void* by_name_args[] = {friendly, &param};
    void* parse_args[] = {text, &info};
    void* enumerate_args[] = {&list, &count};
    void* free_args[] = {&list};
    check_stack(7, 4, version_args, 0);
    check_stack(9, 1, set_args, 0);
    check_stack(3, 1, get_args, 0);
    check_stack(4, 2, map_args, 0);
    check_stack(5, 2, param_args, 0);
    check_stack(6, 2, by_name_args, 0);
    check_stack(8, 2, parse_args, 0);
    check_stack(1, 2, enumerate_args, 0);
    check(count == KESTROVA_FRIENDLY_NAME_COUNT && list != NULL, "the list came back");
    check_stack(2, 1, free_args, 0);
    check(list == NULL, "the list was released");
    check(strcmp(path, set_path) == 0, "the stored path came back");
}
#endif

/* An identification string and what the mapping makes of it under a
 * double-byte and under a single-byte code page. 0x82 is a lead byte in
 * each of 932, 936, 949 and 950; 0xA0 follows it as the trail byte. */
typedef struct {
    const char* what;
    const char* id;
    char double_byte[KESTROVA_FRIENDLY_NAME_SIZE];
    char single_byte[KESTROVA_FRIENDLY_NAME_SIZE];
} MappingCase;

static const MappingCase kMappingCases[] = {
    /* The friendly name is the first 11 bytes of the string. */
    {"a character across the end of the 11-byte copy", "QN5463-ABC\x82\xA0XYZ", "QN5463-ABC\0",
     "QN5463-ABC\x82"},
    {"a lead byte before the terminator at the end of the 11-byte copy", "QN5463-ABC\x82",
     "QN5463-ABC\0", "QN5463-ABC\x82"},
    {"a character that fits the 11-byte copy", "QN5463-AB\x82\xA0Z", "QN5463-AB\x82\xA0",
     "QN5463-AB\x82\xA0"},
    /* A long prefix gives its short model and the 5 bytes after it. */
    {"a character across the end of the 5-byte copy", "QN5063-4KABCD\x82\xA0Z", "QN5463ABCD\0",
     "QN5463ABCD\x82"},
    {"a lead byte before the terminator at the end of the 5-byte copy", "QN5063-4KABCD\x82",
     "QN5463ABCD\0", "QN5463ABCD\x82"},
    {"a character that fits the 5-byte copy", "QN5063-4KABC\x82\xA0", "QN5463ABC\x82\xA0",
     "QN5463ABC\x82\xA0"},
};

static void check_mapping(int double_byte, const char* setting) {
    char what[200];
    for (size_t i = 0; i < sizeof kMappingCases / sizeof kMappingCases[0]; ++i) {
        const MappingCase* c = &kMappingCases[i];
        const char* expected = double_byte ? c->double_byte : c->single_byte;
        char buffer[KESTROVA_FRIENDLY_NAME_SIZE + 4];
        memset(buffer, 0x55, sizeof buffer);
        const int32_t status = api.GetMappingFriendlyName(c->id, buffer);
        snprintf(what, sizeof what, "%s (%s, %s)", c->what,
                 double_byte ? "double-byte" : "single-byte", setting);
        check(status == KESTROVA_STATUS_OK &&
                  memcmp(buffer, expected, KESTROVA_FRIENDLY_NAME_SIZE) == 0 &&
                  buffer[KESTROVA_FRIENDLY_NAME_SIZE] == 0x55 &&
                  buffer[KESTROVA_FRIENDLY_NAME_SIZE + 3] == 0x55,
              what);
        if (status != KESTROVA_STATUS_OK) continue;
        /* The whole lookup runs on the same mapped name. */
        ServerParam param;
        memset(&param, 0, sizeof param);
        snprintf(what, sizeof what, "%s: the record's Name is the mapped name (%s)", c->what,
                 setting);
        check(api.GetParamForServer(c->id, &param) == KESTROVA_STATUS_OK &&
                  strcmp(param.Name, buffer) == 0,
              what);
    }
}

/* The lead-byte ranges that the double-byte ANSI code pages have, written
 * out here rather than read from GetCPInfo as the library reads them. */
typedef struct {
    UINT code_page;
    int count;
    unsigned char ranges[3][2];
} LeadByteRanges;

static const LeadByteRanges kLeadByteRanges[] = {
    {932, 2, {{0x81, 0x9F}, {0xE0, 0xFC}}},
    {936, 1, {{0x81, 0xFE}}},
    {949, 1, {{0x81, 0xFE}}},
    {950, 1, {{0x81, 0xFE}}},
    {1361, 3, {{0x84, 0xD3}, {0xD8, 0xDE}, {0xE0, 0xF9}}},
};

/* A code page that is not in the table has no lead bytes. */
static const LeadByteRanges* lead_byte_ranges(UINT code_page) {
    static const LeadByteRanges kNone = {0, 0, {{0, 0}}};
    for (size_t i = 0; i < sizeof kLeadByteRanges / sizeof kLeadByteRanges[0]; ++i) {
        if (kLeadByteRanges[i].code_page == code_page) return &kLeadByteRanges[i];
    }
    return &kNone;
}

/* What the system reports is what the table says. */
static void check_reported_ranges(const LeadByteRanges* expected, const CPINFO* info) {
    char what[120];
    int same = 1;
    for (int r = 0; r < expected->count; ++r) {
        same = same && info->LeadByte[2 * r] == expected->ranges[r][0] &&
               info->LeadByte[2 * r + 1] == expected->ranges[r][1];
    }
    same = same && info->LeadByte[2 * expected->count] == 0 &&
           info->LeadByte[2 * expected->count + 1] == 0;
    snprintf(what, sizeof what, "the system reports the %d lead-byte range(s) of code page %u",
             expected->count, expected->code_page);
    check(same, what);
}

/* Every byte from 0x80 up, the first and the last of each range among
 * them, is a lead byte exactly when the code page's table says so. A lead
 * byte as the last of the 11 bytes copied is dropped with its character;
 * any other byte stays. */
static void check_lead_bytes(const LeadByteRanges* ranges, UINT acp, const char* setting) {
    char what[160];
    for (unsigned b = 0x80; b <= 0xFF; ++b) {
        int lead = 0;
        for (int r = 0; r < ranges->count; ++r) {
            lead = lead || (b >= ranges->ranges[r][0] && b <= ranges->ranges[r][1]);
        }
        char id[] = "QN5463-ABC?Z";
        id[10] = (char)b;
        char expected[KESTROVA_FRIENDLY_NAME_SIZE];
        memcpy(expected, id, 10);
        expected[10] = lead ? '\0' : (char)b;
        expected[11] = '\0';
        char buffer[KESTROVA_FRIENDLY_NAME_SIZE];
        memset(buffer, 0x55, sizeof buffer);
        snprintf(what, sizeof what, "0x%02X is %s under code page %u (%s)", b,
                 lead ? "a lead byte" : "a byte of its own", acp, setting);
        check(api.GetMappingFriendlyName(id, buffer) == KESTROVA_STATUS_OK &&
                  memcmp(buffer, expected, sizeof expected) == 0,
              what);
    }
}

int main(int argc, char** argv) {
    CPINFO cp_info;
    int double_byte = 0;
    const UINT acp = check_ansi_code_page(argc, argv, &cp_info, &double_byte);
    if (acp == 932 || acp == 936 || acp == 949 || acp == 950 || acp == 1361) {
        check(double_byte, "the code page reports lead bytes");
    } else if (acp == 1252 || acp == 65001) {
        check(!double_byte, "the code page reports no lead bytes");
    }

    HMODULE dll = LoadLibraryA("kestrova.dll");
    check(dll != NULL, "kestrova.dll loads");
    if (dll == NULL) return 1;
    check_exports(dll);
    if (failures != 0) return 1;
    check_version_resource(dll);
#if defined(__i386__)
    check_calling_convention();
#endif

    const LeadByteRanges* ranges = lead_byte_ranges(acp);
    if (double_byte) check_reported_ranges(ranges, &cp_info);

    check_mapping(double_byte, "as loaded");
    check_lead_bytes(ranges, acp, "as loaded");
    /* The host's own locale and multibyte code page do not reach the
     * helpers: switch both to the other kind of code page. */
    const int other = double_byte ? 1252 : 932;
    char locale_name[16];
    snprintf(locale_name, sizeof locale_name, ".%d", other);
    setlocale(LC_ALL, locale_name);
    check(_setmbcp(other) == 0 && _getmbcp() == other, "the host switched its multibyte code page");
    check_mapping(double_byte, "after the host switched its locale");
    check_lead_bytes(ranges, acp, "after the host switched its locale");

    check(FreeLibrary(dll), "kestrova.dll unloads");
    printf("%d checks, %d failed\n", checks, failures);
    return failures == 0 ? 0 : 1;
}
