// SPDX-License-Identifier: MIT
/* The SysInfo layout as a C99 host compiler sees it. Every offset is
 * checked when this file compiles; the table below lets the C++ side
 * compare them with its own. */
#include <stddef.h>

#include "kestrova.h"

#define KESTROVA_C_ASSERT(name, cond) typedef char kestrova_layout_##name[(cond) ? 1 : -1]

KESTROVA_C_ASSERT(size, sizeof(SysInfo) == 11208);
KESTROVA_C_ASSERT(model, offsetof(SysInfo, Model) == 0 && sizeof(((SysInfo*)0)->Model) == 41);
KESTROVA_C_ASSERT(host_name, offsetof(SysInfo, HostName) == 41);
KESTROVA_C_ASSERT(location, offsetof(SysInfo, Location) == 74);
KESTROVA_C_ASSERT(location_15, offsetof(SysInfo, Location[15]) == 569);
KESTROVA_C_ASSERT(preset, offsetof(SysInfo, Preset) == 602);
KESTROVA_C_ASSERT(preset_3_2, offsetof(SysInfo, Preset[3][2]) == 2586);
KESTROVA_C_ASSERT(preset_3_9, offsetof(SysInfo, Preset[3][9]) == 2810);
KESTROVA_C_ASSERT(access_name, offsetof(SysInfo, RTSPAccessName) == 10842);
KESTROVA_C_ASSERT(gap, offsetof(SysInfo, Reserved) == 11098);
KESTROVA_C_ASSERT(ptz, offsetof(SysInfo, PTZEnabled) == 11100);
KESTROVA_C_ASSERT(ptz_15, offsetof(SysInfo, PTZEnabled[15]) == 11160);
KESTROVA_C_ASSERT(cap_version, offsetof(SysInfo, CapVersion) == 11164);
KESTROVA_C_ASSERT(event, offsetof(SysInfo, Event) == 11168);
KESTROVA_C_ASSERT(rtsp_port, offsetof(SysInfo, RTSPPort) == 11172);
KESTROVA_C_ASSERT(camera_number, offsetof(SysInfo, CameraNumber) == 11176);
KESTROVA_C_ASSERT(uart_number, offsetof(SysInfo, UartNumber) == 11180);
KESTROVA_C_ASSERT(di_number, offsetof(SysInfo, DINumber) == 11184);
KESTROVA_C_ASSERT(do_number, offsetof(SysInfo, DONumber) == 11188);
KESTROVA_C_ASSERT(video_codec, offsetof(SysInfo, VideoCodec) == 11192);
KESTROVA_C_ASSERT(audio_codec, offsetof(SysInfo, AudioCodec) == 11196);
KESTROVA_C_ASSERT(motion, offsetof(SysInfo, MotionDetectionMethod) == 11200);
KESTROVA_C_ASSERT(streaming, offsetof(SysInfo, StreamingProtocol) == 11204);

/* sizeof(SysInfo), then the offset of every field in declaration order. */
const size_t kestrova_sysinfo_layout_c[] = {
    sizeof(SysInfo),
    offsetof(SysInfo, Model),
    offsetof(SysInfo, HostName),
    offsetof(SysInfo, Location),
    offsetof(SysInfo, Preset),
    offsetof(SysInfo, RTSPAccessName),
    offsetof(SysInfo, Reserved),
    offsetof(SysInfo, PTZEnabled),
    offsetof(SysInfo, CapVersion),
    offsetof(SysInfo, Event),
    offsetof(SysInfo, RTSPPort),
    offsetof(SysInfo, CameraNumber),
    offsetof(SysInfo, UartNumber),
    offsetof(SysInfo, DINumber),
    offsetof(SysInfo, DONumber),
    offsetof(SysInfo, VideoCodec),
    offsetof(SysInfo, AudioCodec),
    offsetof(SysInfo, MotionDetectionMethod),
    offsetof(SysInfo, StreamingProtocol),
};
const size_t kestrova_sysinfo_layout_c_count =
    sizeof kestrova_sysinfo_layout_c / sizeof kestrova_sysinfo_layout_c[0];
