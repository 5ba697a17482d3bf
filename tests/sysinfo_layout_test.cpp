// The SysInfo layout is the host's interface: a host reads the record by
// position, so its size and every offset are fixed, in C++ as in C.
#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>

#include "kestrova.h"

extern "C" const size_t kestrova_sysinfo_layout_c[];
extern "C" const size_t kestrova_sysinfo_layout_c_count;

namespace {

static_assert(std::is_standard_layout_v<SysInfo> && std::is_trivially_copyable_v<SysInfo>);
static_assert(sizeof(SysInfo) == 11208);
static_assert(alignof(SysInfo) <= 4);
static_assert(offsetof(SysInfo, Model) == 0 && sizeof(SysInfo::Model) == 41);
static_assert(offsetof(SysInfo, HostName) == 41 && sizeof(SysInfo::HostName) == 33);
static_assert(offsetof(SysInfo, Location) == 74 && sizeof(SysInfo::Location) == 16 * 33);
static_assert(offsetof(SysInfo, Location[15]) == 569);
static_assert(offsetof(SysInfo, Preset) == 602 && sizeof(SysInfo::Preset) == 16 * 20 * 32);
static_assert(offsetof(SysInfo, Preset[3][2]) == 2586);
static_assert(offsetof(SysInfo, Preset[3][9]) == 2810);
static_assert(offsetof(SysInfo, RTSPAccessName) == 10842 && sizeof(SysInfo::RTSPAccessName) == 256);
static_assert(offsetof(SysInfo, Reserved) == 11098 && sizeof(SysInfo::Reserved) == 2);
static_assert(offsetof(SysInfo, PTZEnabled) == 11100 && sizeof(SysInfo::PTZEnabled) == 64);
static_assert(offsetof(SysInfo, PTZEnabled[15]) == 11160);
static_assert(offsetof(SysInfo, CapVersion) == 11164);
static_assert(offsetof(SysInfo, Event) == 11168);
static_assert(offsetof(SysInfo, RTSPPort) == 11172);
static_assert(offsetof(SysInfo, CameraNumber) == 11176);
static_assert(offsetof(SysInfo, UartNumber) == 11180);
static_assert(offsetof(SysInfo, DINumber) == 11184);
static_assert(offsetof(SysInfo, DONumber) == 11188);
static_assert(offsetof(SysInfo, VideoCodec) == 11192);
static_assert(offsetof(SysInfo, AudioCodec) == 11196);
static_assert(offsetof(SysInfo, MotionDetectionMethod) == 11200);
static_assert(offsetof(SysInfo, StreamingProtocol) == 11204);

TEST(SysInfoLayout, CAndCppAgree) {
    const size_t cpp[] = {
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
    ASSERT_EQ(kestrova_sysinfo_layout_c_count, std::size(cpp));
    for (size_t i = 0; i < std::size(cpp); ++i) {
        EXPECT_EQ(kestrova_sysinfo_layout_c[i], cpp[i]) << "entry " << i;
    }
}

}  // namespace
