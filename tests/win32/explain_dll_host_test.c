// SPDX-License-Identifier: MIT
/* A Windows host that loads kestrova_explain.dll at run time and logs what
 * a text lost: every export by name and by ordinal, the calling
 * convention, null arguments, and the code page, under which the
 * documents hold the record and the mapped name that kestrova.dll gives in
 * the same process.
 *
 *   explain_dll_host_test [expected ANSI code page]
 *
 * Under Wine the ANSI code page follows LC_ALL (ja_JP.UTF-8 gives 932). */
#include <windows.h>

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dll_host.h"
#include "document_search.h"
#include "kestrova.h"
#include "kestrova_explain.h"

/* The exports in ordinal order. */
static const char* const kExportNames[] = {
    "KestrovaExplain_SysInfo", /* 1 */
    "KestrovaExplain_Id",      /* 2 */
    "KestrovaExplain_Free",    /* 3 */
};
#define EXPORT_COUNT 3

/* Pointers typed from the header's own declarations, so that every call
 * below uses the calling convention a host compiled against it uses. */
static struct {
    __typeof__(&KestrovaExplain_SysInfo) SysInfo;
    __typeof__(&KestrovaExplain_Id) Id;
    __typeof__(&KestrovaExplain_Free) Free;
    __typeof__(&Kestrova_ParseSysInfo) ParseSysInfo;
    __typeof__(&Kestrova_GetMappingFriendlyName) GetMappingFriendlyName;
} api;

static AnyFunction by_ordinal[EXPORT_COUNT];

/* Going through void (*)(void) converts an export to its real type
 * without a cast warning. */
#define BIND(field, function) (api.field = (__typeof__(api.field))(function))

static void check_exports(HMODULE dll) {
    /* Neither the decorated forms of a 32-bit build, nor the functions of
     * kestrova.dll that the library is built from, nor anything of the
     * runtime (check_export_table) is exported. */
    static const char* const kNotExported[] = {
        "_KestrovaExplain_SysInfo@16",     "KestrovaExplain_SysInfo@16", "_KestrovaExplain_SysInfo",
        "KestrovaExplain_Id@12",           "KestrovaExplain_Free@4",     "Kestrova_ParseSysInfo",
        "Kestrova_GetMappingFriendlyName",
    };
    check_export_table(dll, kExportNames, EXPORT_COUNT, kNotExported,
                       sizeof kNotExported / sizeof kNotExported[0], by_ordinal);
    if (failures != 0) return;
    BIND(SysInfo, by_ordinal[0]);
    BIND(Id, by_ordinal[1]);
    BIND(Free, by_ordinal[2]);
}

/* Prints the string member name of the object [at, at + length). */
static void print_member(const char* label, const char* at, size_t length, const char* name) {
    char key[40];
    snprintf(key, sizeof key, "\"%s\": ", name);
    for (size_t i = 0; i + strlen(key) < length; ++i) {
        if (memcmp(at + i, key, strlen(key)) != 0) continue;
        const char* value = at + i + strlen(key);
        printf("%s: %.*s\n", label, (int)value_length(value), value);
        return;
    }
}

/* The two texts that every host of the library logs. */
static void check_what_texts_lost(void) {
    static const char misspelt[] = "Model=KD4066-0001\nCapVerison=2.0\n";
    static const char marked[] = "\xEF\xBB\xBFModel=KD4066-0001\n";
    char* json = NULL;
    size_t length = 0;
    size_t line_length = 0;

    check(api.SysInfo(misspelt, sizeof misspelt - 1, &json, &length) == KESTROVA_STATUS_OK &&
              json != NULL && strlen(json) == length,
          "a text is explained, its length the NUL's place");
    if (json != NULL) {
        check(strncmp(json, "{\"schema_version\": 1, ", 22) == 0, "schema_version stands first");
        const char* line = line_object(json, 2, &line_length);
        check(line != NULL, "the document has line 2");
        if (line != NULL) {
            printf("line 2: %.*s\n", (int)line_length, line);
            check(holds(line, line_length, "\"outcome\": \"ignored\", \"reason\": \"unknown-key\""),
                  "line 2 is an unknown key, ignored");
            check(holds(line, line_length, "\"suggestion\": \"CapVersion\""),
                  "line 2's suggestion is CapVersion");
        }
        api.Free(json);
    }

    json = NULL;
    check(api.SysInfo(marked, sizeof marked - 1, &json, &length) == KESTROVA_STATUS_OK &&
              json != NULL,
          "a text with a byte-order mark is explained");
    if (json != NULL) {
        check(strstr(json, "\"Model\": {\"value\": \"\", \"state\": \"default\"}") != NULL,
              "with a byte-order mark, Model keeps its default");
        const char* warning = strstr(json, "\"warnings\": [{\"code\": \"byte-order-mark\", ");
        check(warning != NULL, "the first warning is the byte-order mark");
        if (warning != NULL) {
            warning += strlen("\"warnings\": [");
            print_member("byte-order mark", warning, value_length(warning), "message");
        }
        const char* line = line_object(json, 1, &line_length);
        check(line != NULL && holds(line, line_length,
                                    "\"outcome\": \"skipped\", \"reason\": \"byte-order-mark\""),
              "line 1 is skipped for the mark");
        api.Free(json);
    }
}

/* Null arguments are refused with nothing written; null is freed as
 * nothing. */
static void check_null_arguments(void) {
    static const char text[] = "Model=KD4066-0001\n";
    char sentinel[] = "untouched";
    char* json = sentinel;
    size_t length = 7;
    check(api.SysInfo(NULL, 0, &json, &length) == KESTROVA_STATUS_NOT_FOUND &&
              api.SysInfo(text, sizeof text - 1, NULL, &length) == KESTROVA_STATUS_NOT_FOUND &&
              api.SysInfo(text, sizeof text - 1, &json, NULL) == KESTROVA_STATUS_NOT_FOUND &&
              api.Id(NULL, &json, &length) == KESTROVA_STATUS_NOT_FOUND &&
              api.Id("QN5463-0123", NULL, &length) == KESTROVA_STATUS_NOT_FOUND &&
              api.Id("QN5463-0123", &json, NULL) == KESTROVA_STATUS_NOT_FOUND,
          "null arguments give -1");
    check(json == sentinel && length == 7, "a refused call writes nothing");
    api.Free(NULL);
}

#if defined(__i386__)
/* Each export, called as a C caller calls it, leaves ESP where it was: the
 * callee removes its arguments. */
static void check_stack(int ordinal, int32_t argc, void* const* args, int has_result,
                        int32_t expected) {
    check_stack_of(by_ordinal[ordinal - 1], kExportNames[ordinal - 1], argc, args, has_result,
                   expected);
}

static void check_calling_convention(void) {
    static char text[] = "Model=KD4066-0001\nCapVerison=2.0\n";
    static char id[] = "QN5463-ABCDEF";
    char* json = NULL;
    size_t length = 0;
    void* sysinfo_args[] = {text, (void*)(uintptr_t)(sizeof text - 1), &json, &length};
    check_stack(1, 4, sysinfo_args, 1, KESTROVA_STATUS_OK);
    check(json != NULL && strlen(json) == length, "the document came back");
    void* free_args[] = {json};
    check_stack(3, 1, free_args, 0, 0);
    json = NULL;
    void* id_args[] = {id, &json, &length};
    check_stack(2, 3, id_args, 1, KESTROVA_STATUS_OK);
    check(json != NULL && strlen(json) == length, "the id's document came back");
    free_args[0] = json;
    check_stack(3, 1, free_args, 0, 0);
    /* A refused call balances the stack too. */
    void* null_args[] = {NULL, NULL, NULL, NULL};
    check_stack(1, 4, null_args, 1, KESTROVA_STATUS_NOT_FOUND);
    check_stack(2, 3, null_args, 1, KESTROVA_STATUS_NOT_FOUND);
}
#endif

/* Appends bytes as the document writes a string: printable ASCII as it
 * stands, the quote and backslash escaped, line ends and tabs as \n, \r
 * and \t, every other byte as \u00XX. */
static void json_string(char* out, size_t room, const char* bytes, size_t n) {
    size_t used = 0;
    out[used++] = '"';
    for (size_t i = 0; i < n && used + 8 < room; ++i) {
        const unsigned char b = (unsigned char)bytes[i];
        if (b == '"' || b == '\\') {
            used += (size_t)snprintf(out + used, room - used, "\\%c", b);
        } else if (b == '\n' || b == '\r' || b == '\t') {
            used += (size_t)snprintf(out + used, room - used, "\\%c",
                                     b == '\n'   ? 'n'
                                     : b == '\r' ? 'r'
                                                 : 't');
        } else if (b >= 0x20 && b < 0x7F) {
            out[used++] = (char)b;
        } else {
            used += (size_t)snprintf(out + used, room - used, "\\u%04x", b);
        }
    }
    out[used++] = '"';
    out[used] = '\0';
}

/* The length of a text field: up to its first NUL, at most size bytes. */
static size_t field_length(const char* field, size_t size) {
    const char* nul = memchr(field, '\0', size);
    return nul == NULL ? size : (size_t)(nul - field);
}

/* Whether the document holds the text member head followed by the field's
 * value and what follows it. */
static void check_text_member(const char* json, const char* head, const char* field, size_t size,
                              const char* what) {
    char value[4 * 6 * 256 + 8];
    char needle[sizeof value + 64];
    json_string(value, sizeof value, field, field_length(field, size));
    snprintf(needle, sizeof needle, "%s%s, ", head, value);
    char message[200];
    snprintf(message, sizeof message, "the document's %s is kestrova.dll's (%.60s)", what, value);
    check(strstr(json, needle) != NULL, message);
}

/* The record's numbers, as the document names them. */
static const struct {
    const char* name;
    size_t offset;
} kNumbers[] = {
    {"CapVersion", offsetof(SysInfo, CapVersion)},
    {"Event", offsetof(SysInfo, Event)},
    {"RTSPPort", offsetof(SysInfo, RTSPPort)},
    {"CameraNumber", offsetof(SysInfo, CameraNumber)},
    {"UartNumber", offsetof(SysInfo, UartNumber)},
    {"DINumber", offsetof(SysInfo, DINumber)},
    {"DONumber", offsetof(SysInfo, DONumber)},
    {"VideoCodec", offsetof(SysInfo, VideoCodec)},
    {"AudioCodec", offsetof(SysInfo, AudioCodec)},
    {"MotionDetectionMethod", offsetof(SysInfo, MotionDetectionMethod)},
    {"StreamingProtocol", offsetof(SysInfo, StreamingProtocol)},
};

/* Double-byte characters (0x82 0xA0, 0x88 0x9F under code page 932, 936,
 * 949 and 950) inside the values and across each text limit: the long
 * code's tail, HostName's 32 bytes, a Location's, a Preset's. */
static const char kDoubleByteText[] =
    "Model=QN5063-4KAB\x82\xA0\x82\xA0\x88\x9F"
    "CDEFGHIJKLMNOPQRSTUVWXYZ01234\x82\xA0\n"
    "HostName=0123456789012345678901234567890\x82\xA0\n"
    "Location2=\x88\x9F\x88\x9F\n"
    "LocationF=012345678901234567890123456789\x82\xA0\x82\xA0\n"
    "Preset1-3=01234567890123456789012345678901\x82\xA0\n"
    "Preset1-4=p\x82\n"
    "RTSPAccessName=\x82\xA0stream\x88\n"
    "CapVersion=0102\n"
    "VideoCodec=JPEG,\x82\xA0\n";

/* The record inside the document is the one Kestrova_ParseSysInfo gives
 * for the same text in the same process, field by field. */
static void check_same_record(UINT acp) {
    static SysInfo info;
    memset(&info, 0, sizeof info);
    check(api.ParseSysInfo(kDoubleByteText, &info) == KESTROVA_STATUS_OK,
          "Kestrova_ParseSysInfo takes the double-byte text");
    char* json = NULL;
    size_t length = 0;
    check(api.SysInfo(kDoubleByteText, sizeof kDoubleByteText - 1, &json, &length) ==
                  KESTROVA_STATUS_OK &&
              json != NULL,
          "the double-byte text is explained");
    if (json == NULL) return;
    char what[80];
    check_text_member(json, "\"Model\": {\"value\": ", info.Model, sizeof info.Model, "Model");
    check_text_member(json, "\"HostName\": {\"value\": ", info.HostName, sizeof info.HostName,
                      "HostName");
    check_text_member(json, "\"RTSPAccessName\": {\"value\": ", info.RTSPAccessName,
                      sizeof info.RTSPAccessName, "RTSPAccessName");
    int texts = 0;
    for (int c = 0; c < KESTROVA_SYSINFO_CHANNELS; ++c) {
        char head[64];
        if (info.Location[c][0] != '\0') {
            ++texts;
            snprintf(head, sizeof head, "{\"channel\": %d, \"value\": ", c);
            snprintf(what, sizeof what, "Location[%d]", c);
            check_text_member(json, head, info.Location[c], sizeof info.Location[c], what);
        }
        for (int p = 0; p < KESTROVA_SYSINFO_PRESET_SLOTS; ++p) {
            if (info.Preset[c][p][0] == '\0') continue;
            ++texts;
            snprintf(head, sizeof head, "{\"channel\": %d, \"preset\": %d, \"value\": ", c, p);
            snprintf(what, sizeof what, "Preset[%d][%d]", c, p);
            check_text_member(json, head, info.Preset[c][p], sizeof info.Preset[c][p], what);
        }
    }
    check(texts == 4, "the parse kept two Locations and two Presets");
    for (size_t i = 0; i < sizeof kNumbers / sizeof kNumbers[0]; ++i) {
        int32_t value;
        memcpy(&value, (const char*)&info + kNumbers[i].offset, sizeof value);
        char needle[80];
        snprintf(needle, sizeof needle, "\"%s\": {\"value\": %d, ", kNumbers[i].name, (int)value);
        snprintf(what, sizeof what, "the document's %s is the parse's, %d (code page %u)",
                 kNumbers[i].name, (int)value, acp);
        check(strstr(json, needle) != NULL, what);
    }
    api.Free(json);
}

/* The mapped name in an id's document is the one
 * Kestrova_GetMappingFriendlyName gives in the same process: under a
 * double-byte code page a character cut by the copy is dropped whole. */
static void check_same_mapping(int double_byte) {
    static const char* const kIds[] = {"QN5463-ABC\x82\xA0XYZ", "QN5063-4KABCD\x82\xA0Z",
                                       "QN5463-AB\x82\xA0Z"};
    for (size_t i = 0; i < sizeof kIds / sizeof kIds[0]; ++i) {
        char name[KESTROVA_FRIENDLY_NAME_SIZE];
        memset(name, 0, sizeof name);
        check(api.GetMappingFriendlyName(kIds[i], name) == KESTROVA_STATUS_OK, "the id maps");
        char* json = NULL;
        size_t length = 0;
        check(api.Id(kIds[i], &json, &length) == KESTROVA_STATUS_OK && json != NULL,
              "the id is explained");
        if (json == NULL) continue;
        char what[80];
        snprintf(what, sizeof what, "FriendlyName of id %u (%s)", (unsigned)i,
                 double_byte ? "double-byte" : "single-byte");
        check_text_member(json, "\"FriendlyName\": ", name, sizeof name, what);
        api.Free(json);
    }
    /* The first id's last byte copied is a lead byte: only a double-byte
     * code page drops it. */
    char name[KESTROVA_FRIENDLY_NAME_SIZE];
    memset(name, 0, sizeof name);
    api.GetMappingFriendlyName(kIds[0], name);
    check(strlen(name) == (double_byte ? 10u : 11u), "the code page decided the mapped name");
}

int main(int argc, char** argv) {
    CPINFO cp_info;
    int double_byte = 0;
    const UINT acp = check_ansi_code_page(argc, argv, &cp_info, &double_byte);

    HMODULE dll = LoadLibraryA("kestrova_explain.dll");
    check(dll != NULL, "kestrova_explain.dll loads");
    if (dll == NULL) return 1;
    check_exports(dll);
    if (failures != 0) return 1;
#if defined(__i386__)
    check_calling_convention();
#endif
    check_what_texts_lost();
    check_null_arguments();

    /* kestrova.dll beside it, in the same process. */
    HMODULE kestrova = LoadLibraryA("kestrova.dll");
    check(kestrova != NULL, "kestrova.dll loads");
    if (kestrova != NULL) {
        BIND(ParseSysInfo, (AnyFunction)GetProcAddress(kestrova, "Kestrova_ParseSysInfo"));
        BIND(GetMappingFriendlyName,
             (AnyFunction)GetProcAddress(kestrova, "Kestrova_GetMappingFriendlyName"));
        check(api.ParseSysInfo != NULL && api.GetMappingFriendlyName != NULL,
              "kestrova.dll exports its functions");
        if (api.ParseSysInfo != NULL && api.GetMappingFriendlyName != NULL) {
            check_same_record(acp);
            check_same_mapping(double_byte);
        }
        check(FreeLibrary(kestrova), "kestrova.dll unloads");
    }

    check(FreeLibrary(dll), "kestrova_explain.dll unloads");
    printf("%d checks, %d failed\n", checks, failures);
    return failures == 0 ? 0 : 1;
}
