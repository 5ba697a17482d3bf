// SPDX-License-Identifier: MIT
/* Another build of libkestrova, as a tool might find it on the loader
 * path: preloaded, it stands in for the library the tool was linked with.
 * Built twice: with KESTROVA_OTHER_VERSION it reports another release;
 * without, it keeps the version and maps every identification string to
 * one friendly name, as a library with other rules would, finds every
 * family's record empty, and lists as many friendly names as the tool's
 * table holds, each the same. */
#include <stdint.h>
#include <string.h>

#include "kestrova.h"

#if defined(KESTROVA_OTHER_VERSION)
int32_t Kestrova_GetVersionInfo(uint8_t* major, uint8_t* minor, uint8_t* patch, uint8_t* build) {
    *major = KESTROVA_VERSION_MAJOR;
    *minor = KESTROVA_VERSION_MINOR + 1;
    *patch = 0;
    *build = 0;
    return KESTROVA_STATUS_OK;
}
#else
int32_t Kestrova_GetMappingFriendlyName(const char* id, char* friendly_name) {
    (void)id;
    memcpy(friendly_name, "QN5463-0000", KESTROVA_FRIENDLY_NAME_SIZE);
    return KESTROVA_STATUS_OK;
}

int32_t Kestrova_GetParamForServer(const char* id, ServerParam* param) {
    (void)id;
    memset(param, 0, sizeof *param);
    return KESTROVA_STATUS_OK;
}

static char other_name[20] = "QN5463";
static char* other_list[KESTROVA_FRIENDLY_NAME_COUNT];

int32_t Kestrova_EnumerateSupportingMode(char*** list, int32_t* count) {
    for (int i = 0; i < KESTROVA_FRIENDLY_NAME_COUNT; ++i) other_list[i] = other_name;
    *list = other_list;
    *count = KESTROVA_FRIENDLY_NAME_COUNT;
    return KESTROVA_STATUS_OK;
}

int32_t Kestrova_FreeFriendlyNameList(char*** list) {
    *list = NULL;
    return KESTROVA_STATUS_OK;
}
#endif
