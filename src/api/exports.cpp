// SPDX-License-Identifier: MIT
// The nine exported functions: thin C entry points over the library's
// internals. Nothing here throws, and a null pointer argument is refused
// with NOT_FOUND before anything is written.
#include <cstdint>

#include "code_page.hpp"
#include "data_path.hpp"
#include "kestrova.h"
#include "model_lookups.hpp"
#include "parse_sysinfo.hpp"

using namespace kestrova;

extern "C" {

KESTROVA_EXPORT int32_t KESTROVA_CALL Kestrova_EnumerateSupportingMode(char*** list,
                                                                       int32_t* count) {
    if (list == nullptr || count == nullptr) return KESTROVA_STATUS_NOT_FOUND;
    // The status is handed on as it comes, so running out of memory reaches the host. The
    // allocator here and the one in Kestrova_FreeFriendlyNameList must stay the same kind, since
    // the list is released through the latter.
    return EnumerateFriendlyNames(HeapAllocator(), list, count);
}

KESTROVA_EXPORT int32_t KESTROVA_CALL Kestrova_FreeFriendlyNameList(char*** list) {
    // Only the outer pointer is tested here; a null *list goes on to FreeFriendlyNames and still
    // ends in OK.
    if (list == nullptr) return KESTROVA_STATUS_NOT_FOUND;
    FreeFriendlyNames(HeapAllocator(), list);
    return KESTROVA_STATUS_OK;
}

KESTROVA_EXPORT int32_t KESTROVA_CALL Kestrova_GetDataFilePath(char* buffer) {
    if (buffer == nullptr) return KESTROVA_STATUS_NOT_FOUND;
    // A path never stored and a stored empty one both come back as false, so the host sees one
    // status for the two.
    return GetDataFilePath(buffer) ? KESTROVA_STATUS_OK : KESTROVA_STATUS_NOT_FOUND;
}

KESTROVA_EXPORT int32_t KESTROVA_CALL Kestrova_GetMappingFriendlyName(const char* id,
                                                                      char* friendly_name) {
    if (id == nullptr || friendly_name == nullptr) return KESTROVA_STATUS_NOT_FOUND;
    return MapFriendlyName(ActiveCodePage(), id, friendly_name).status;
}

KESTROVA_EXPORT int32_t KESTROVA_CALL Kestrova_GetParamForServer(const char* id,
                                                                 ServerParam* param) {
    if (id == nullptr || param == nullptr) return KESTROVA_STATUS_NOT_FOUND;
    return FindParamForServer(ActiveCodePage(), id, param);
}

KESTROVA_EXPORT int32_t KESTROVA_CALL Kestrova_GetParamForServerByFriendlyName(const char* name,
                                                                               ServerParam* param) {
    if (name == nullptr || param == nullptr) return KESTROVA_STATUS_NOT_FOUND;
    // The lookup returns a ParamDecision; its family_row stays inside the library and only the
    // status crosses the C boundary.
    return FindParamByFriendlyName(ActiveCodePage(), name, param).status;
}

KESTROVA_EXPORT int32_t KESTROVA_CALL Kestrova_GetVersionInfo(uint8_t* major, uint8_t* minor,
                                                              uint8_t* patch, uint8_t* build) {
    // All four pointers are tested before the first store, so a null build leaves *major unwritten
    // too. Each version part must stay within 0 to 255 to fit its byte: 256 would arrive as 0.
    if (major == nullptr || minor == nullptr || patch == nullptr || build == nullptr) {
        return KESTROVA_STATUS_NOT_FOUND;
    }
    *major = KESTROVA_VERSION_MAJOR;
    *minor = KESTROVA_VERSION_MINOR;
    *patch = KESTROVA_VERSION_PATCH;
    *build = KESTROVA_VERSION_BUILD;
    return KESTROVA_STATUS_OK;
}

KESTROVA_EXPORT int32_t KESTROVA_CALL Kestrova_ParseSysInfo(const char* text, SysInfo* info) {
    if (text == nullptr || info == nullptr) return KESTROVA_STATUS_NOT_FOUND;
    ParseSysInfo(text, info);
    return KESTROVA_STATUS_OK;
}

KESTROVA_EXPORT int32_t KESTROVA_CALL Kestrova_SetDataFilePath(const char* path) {
    // A null path leaves the stored one in place. To drop it, the host passes an empty text, after
    // which Kestrova_GetDataFilePath returns NOT_FOUND.
    if (path == nullptr) return KESTROVA_STATUS_NOT_FOUND;
    SetDataFilePath(path);
    // A cut is not reported: a path of 300 bytes is stored as its first 259 and still gives OK.
    return KESTROVA_STATUS_OK;
}

}  // extern "C"
