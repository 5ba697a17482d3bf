// SPDX-License-Identifier: MIT
/* The header as a C99 compiler sees it, for the bindings' tests to compare
 * their records and constants with: one line a fact,
 *
 *   RECORD - 0 SIZE              the size of each record
 *   RECORD FIELD OFFSET WIDTH    each field, in declaration order
 *   = NAME VALUE                 each constant the bindings copy
 *                                (the version string as it stands)
 *
 * Its list of fields is complete when, as the tests check, the fields
 * tile their record from byte 0 to its size. */
#include <stddef.h>
#include <stdio.h>

#include "kestrova.h"

#define RECORD(type) printf(#type " - 0 %zu\n", sizeof(type))
#define FIELD(type, field) \
    printf(#type " " #field " %zu %zu\n", offsetof(type, field), sizeof(((type*)0)->field))
#define CONSTANT(name) printf("= " #name " %ld\n", (long)(name))

int main(void) {
    RECORD(ServerParam);
    FIELD(ServerParam, Name);
    FIELD(ServerParam, CameraNumber);
    FIELD(ServerParam, UartNumber);
    FIELD(ServerParam, DINumber);
    FIELD(ServerParam, DONumber);
    FIELD(ServerParam, VideoCodec);
    FIELD(ServerParam, AudioCodec);
    FIELD(ServerParam, VideoPath);
    FIELD(ServerParam, DownstreamPath);
    FIELD(ServerParam, UpstreamPath);
    FIELD(ServerParam, QuadPath);
    FIELD(ServerParam, CameraControlPath);
    FIELD(ServerParam, RecallPath);
    FIELD(ServerParam, PresetPath);
    FIELD(ServerParam, GetDIPath);
    FIELD(ServerParam, SetDOPath);
    FIELD(ServerParam, SendDataPath);
    FIELD(ServerParam, FamilyCode);
    FIELD(ServerParam, FamilyText);
    FIELD(ServerParam, FamilyValue);

    RECORD(SysInfo);
    FIELD(SysInfo, Model);
    FIELD(SysInfo, HostName);
    FIELD(SysInfo, Location);
    FIELD(SysInfo, Preset);
    FIELD(SysInfo, RTSPAccessName);
    FIELD(SysInfo, Reserved);
    FIELD(SysInfo, PTZEnabled);
    FIELD(SysInfo, CapVersion);
    FIELD(SysInfo, Event);
    FIELD(SysInfo, RTSPPort);
    FIELD(SysInfo, CameraNumber);
    FIELD(SysInfo, UartNumber);
    FIELD(SysInfo, DINumber);
    FIELD(SysInfo, DONumber);
    FIELD(SysInfo, VideoCodec);
    FIELD(SysInfo, AudioCodec);
    FIELD(SysInfo, MotionDetectionMethod);
    FIELD(SysInfo, StreamingProtocol);

    CONSTANT(KESTROVA_VERSION_MAJOR);
    CONSTANT(KESTROVA_VERSION_MINOR);
    CONSTANT(KESTROVA_VERSION_PATCH);
    CONSTANT(KESTROVA_VERSION_BUILD);
    printf("= KESTROVA_VERSION_STRING %s\n", KESTROVA_VERSION_STRING);
    CONSTANT(KESTROVA_FRIENDLY_NAME_COUNT);
    CONSTANT(KESTROVA_FRIENDLY_NAME_SIZE);
    CONSTANT(KESTROVA_DATA_FILE_PATH_SIZE);
    return 0;
}
