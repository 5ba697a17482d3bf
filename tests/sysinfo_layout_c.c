// SPDX-License-Identifier: MIT
/* The two records as a C99 host compiler lays them out: every field's
 * name, offset, size and element size, in declaration order, as the C
 * compiler computes them. The file writes no offset of its own; the C++
 * tests hold the field tables of record_fields.hpp against it. */
#include "record_layout_c.h"

#include <stddef.h>

#include "kestrova.h"

/* A field whose element is the whole field (a text, a number), and one
 * whose element is field ELEMENT (one per channel, per preset, ...). */
#define WHOLE(record, field) \
    { #field, offsetof(record, field), sizeof(((record*)0)->field), sizeof(((record*)0)->field) }
#define ELEMENTS(record, field, element)                              \
    {                                                                 \
#field, offsetof(record, field), sizeof(((record*)0)->field), \
            sizeof(((record*)0)->field element)                       \
    }

static const kestrova_c_field server_param_fields[] = {
    WHOLE(ServerParam, Name),           WHOLE(ServerParam, CameraNumber),
    WHOLE(ServerParam, UartNumber),     WHOLE(ServerParam, DINumber),
    WHOLE(ServerParam, DONumber),       WHOLE(ServerParam, VideoCodec),
    WHOLE(ServerParam, AudioCodec),     WHOLE(ServerParam, VideoPath),
    WHOLE(ServerParam, DownstreamPath), WHOLE(ServerParam, UpstreamPath),
    WHOLE(ServerParam, QuadPath),       WHOLE(ServerParam, CameraControlPath),
    WHOLE(ServerParam, RecallPath),     WHOLE(ServerParam, PresetPath),
    WHOLE(ServerParam, GetDIPath),      WHOLE(ServerParam, SetDOPath),
    WHOLE(ServerParam, SendDataPath),   WHOLE(ServerParam, FamilyCode),
    WHOLE(ServerParam, FamilyText),     ELEMENTS(ServerParam, FamilyValue, [0]),
};

static const kestrova_c_field sysinfo_fields[] = {
    WHOLE(SysInfo, Model),
    WHOLE(SysInfo, HostName),
    ELEMENTS(SysInfo, Location, [0]),
    ELEMENTS(SysInfo, Preset, [0][0]),
    WHOLE(SysInfo, RTSPAccessName),
    WHOLE(SysInfo, Reserved),
    ELEMENTS(SysInfo, PTZEnabled, [0]),
    WHOLE(SysInfo, CapVersion),
    WHOLE(SysInfo, Event),
    WHOLE(SysInfo, RTSPPort),
    WHOLE(SysInfo, CameraNumber),
    WHOLE(SysInfo, UartNumber),
    WHOLE(SysInfo, DINumber),
    WHOLE(SysInfo, DONumber),
    WHOLE(SysInfo, VideoCodec),
    WHOLE(SysInfo, AudioCodec),
    WHOLE(SysInfo, MotionDetectionMethod),
    WHOLE(SysInfo, StreamingProtocol),
};

const kestrova_c_record kestrova_c_server_param = {
    sizeof(ServerParam), sizeof server_param_fields / sizeof server_param_fields[0],
    server_param_fields};
const kestrova_c_record kestrova_c_sysinfo = {
    sizeof(SysInfo), sizeof sysinfo_fields / sizeof sysinfo_fields[0], sysinfo_fields};
