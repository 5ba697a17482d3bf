// SPDX-License-Identifier: MIT
#include "sysinfo_defaults.hpp"

namespace kestrova {

// -1 marks "the text held no accepted line" for fields whose every stored
// value is non-negative; the flag fields start empty because a parse only
// ever sets bits in them.
void InitSysInfoDefaults(SysInfo* record) {
    for (int32_t& ptz : record->PTZEnabled) ptz = -1;
    record->CapVersion = -1;
    record->Event = -1;
    record->CameraNumber = 1;
    record->VideoCodec = 0;
    record->AudioCodec = 0;
    record->MotionDetectionMethod = 1;
    record->StreamingProtocol = 0;
}

}  // namespace kestrova
