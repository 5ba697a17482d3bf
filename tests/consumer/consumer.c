// SPDX-License-Identifier: MIT
/*
 * A host as a host developer writes one: plain C99, built against an
 * installed kestrova (through its CMake package or through pkg-config),
 * calling each of the nine functions once or twice. It checks what any
 * correct library gives, so that a packaging or install fault (a wrong
 * header, a stale library, a missing export) shows, not table details.
 */
#include <kestrova.h>
#include <stdio.h>
#include <string.h>

static int failures = 0;

#define CHECK(cond)                                                                  \
    do {                                                                             \
        if (!(cond)) {                                                               \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                                              \
        }                                                                            \
    } while (0)

static void check_version(void) {
    uint8_t v[4] = {0, 0, 0, 0};
    CHECK(Kestrova_GetVersionInfo(&v[0], &v[1], &v[2], &v[3]) == KESTROVA_STATUS_OK);
    /* The library that was loaded is the one whose header was compiled in. */
    CHECK(v[0] == KESTROVA_VERSION_MAJOR && v[1] == KESTROVA_VERSION_MINOR &&
          v[2] == KESTROVA_VERSION_PATCH && v[3] == KESTROVA_VERSION_BUILD);
    CHECK(v[0] == 4 && v[1] == 2 && v[2] == 0 && v[3] == 2);
    printf("kestrova %u.%u.%u.%u\n", v[0], v[1], v[2], v[3]);
}

static void check_lookups(void) {
    char name[KESTROVA_FRIENDLY_NAME_SIZE];
    ServerParam param;

    CHECK(Kestrova_GetMappingFriendlyName("QN5463-ABCDEFGH", name) == KESTROVA_STATUS_OK);
    CHECK(strcmp(name, "QN5463-ABCD") == 0);

    memset(&param, 0, sizeof param);
    CHECK(Kestrova_GetParamForServer("QN5463-ABCDEFGH", &param) == KESTROVA_STATUS_OK);
    CHECK(strcmp(param.Name, "QN5463-ABCD") == 0);
    CHECK(param.CameraNumber == 4);
    CHECK(strcmp(param.VideoPath, "/cgi-bin/video.jpg") == 0);

    memset(&param, 0, sizeof param);
    CHECK(Kestrova_GetParamForServerByFriendlyName("QN5463", &param) == KESTROVA_STATUS_OK);
    CHECK(param.CameraNumber == 4);

    /* An unsupported device: -1, and nothing written. */
    memset(name, 'x', sizeof name);
    memset(&param, 0x5A, sizeof param);
    CHECK(Kestrova_GetMappingFriendlyName("ZZ", name) == KESTROVA_STATUS_NOT_FOUND);
    CHECK(name[0] == 'x');
    CHECK(Kestrova_GetParamForServer("ZZ", &param) == KESTROVA_STATUS_NOT_FOUND);
    CHECK(Kestrova_GetParamForServerByFriendlyName("ZZ", &param) == KESTROVA_STATUS_NOT_FOUND);
    CHECK(param.CameraNumber == 0x5A5A5A5A);
}

static void check_friendly_name_list(void) {
    char** list = NULL;
    int32_t count = 0;
    CHECK(Kestrova_EnumerateSupportingMode(&list, &count) == KESTROVA_STATUS_OK);
    CHECK(count == KESTROVA_FRIENDLY_NAME_COUNT);
    CHECK(list != NULL);
    if (list != NULL && count > 0) CHECK(list[0][0] != '\0');
    CHECK(Kestrova_FreeFriendlyNameList(&list) == KESTROVA_STATUS_OK);
    CHECK(list == NULL);
}

static void check_data_file_path(void) {
    char buffer[KESTROVA_DATA_FILE_PATH_SIZE];
    memset(buffer, 'x', sizeof buffer);
    CHECK(Kestrova_GetDataFilePath(buffer) == KESTROVA_STATUS_NOT_FOUND);
    CHECK(buffer[0] == 'x');
    CHECK(Kestrova_SetDataFilePath("/var/lib/host/devices.dat") == KESTROVA_STATUS_OK);
    CHECK(Kestrova_GetDataFilePath(buffer) == KESTROVA_STATUS_OK);
    CHECK(strcmp(buffer, "/var/lib/host/devices.dat") == 0);
}

static void check_parse(void) {
    static SysInfo info; /* 11 KiB: not on the stack of a small host thread */
    memset(&info, 0, sizeof info);
    CHECK(Kestrova_ParseSysInfo("Model=QN5463\nHostName=gate\n", &info) == KESTROVA_STATUS_OK);
    CHECK(Kestrova_ParseSysInfo("", &info) == KESTROVA_STATUS_OK);
}

int main(void) {
    /* The records are shared by layout; a host compiled with other packing
     * would misread every field after the first gap. */
    CHECK(sizeof(ServerParam) == 496);
    CHECK(sizeof(SysInfo) == 11208);
    check_version();
    check_lookups();
    check_friendly_name_list();
    check_data_file_path();
    check_parse();
    if (failures != 0) {
        fprintf(stderr, "consumer: %d check(s) failed\n", failures);
        return 1;
    }
    printf("consumer: all nine functions answered as expected\n");
    return 0;
}
