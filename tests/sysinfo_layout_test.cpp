// SPDX-License-Identifier: MIT
// The SysInfo layout is the host's interface: a host reads the record by
// position, so its size and every offset are fixed, in C++ as in C.
#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>
#include <type_traits>

#include "kestrova.h"
#include "record_fields.hpp"

extern "C" const size_t kestrova_sysinfo_layout_c[];
extern "C" const size_t kestrova_sysinfo_layout_c_count;

namespace {

static_assert(std::is_standard_layout_v<SysInfo> && std::is_trivially_copyable_v<SysInfo>);
static_assert(sizeof(SysInfo) == 11208);
static_assert(alignof(SysInfo) <= 4);
// Whole fields stand in the field table, which checks them against
// offsetof; the elements of the per-channel and preset fields are reached
// from it by their size.
constexpr const kestrova::RecordField& Field(std::string_view name) {
    return kestrova::kSysInfoFields[kestrova::FieldIndex(kestrova::kSysInfoFields, name)];
}
constexpr size_t ElementAt(std::string_view name, size_t channel, size_t slot = 0) {
    const kestrova::RecordField& f = Field(name);
    return f.offset + (channel * f.slots + slot) * f.element_size();
}
static_assert(Field("StreamingProtocol").offset + Field("StreamingProtocol").size == 11208);
static_assert(Field("HostName").offset == 41 && Field("Location").offset == 74 &&
              Field("Preset").offset == 602 && Field("RTSPAccessName").offset == 10842 &&
              Field("PTZEnabled").offset == 11100 && Field("StreamingProtocol").offset == 11204);
static_assert(ElementAt("Location", 15) == offsetof(SysInfo, Location[15]) &&
              ElementAt("Location", 15) == 569);
static_assert(ElementAt("Preset", 3, 2) == offsetof(SysInfo, Preset[3][2]) &&
              ElementAt("Preset", 3, 2) == 2586);
static_assert(ElementAt("Preset", 3, 9) == offsetof(SysInfo, Preset[3][9]) &&
              ElementAt("Preset", 3, 9) == 2810);
static_assert(ElementAt("PTZEnabled", 15) == offsetof(SysInfo, PTZEnabled[15]) &&
              ElementAt("PTZEnabled", 15) == 11160);

TEST(SysInfoLayout, CAndCppAgree) {
    // The C side lists sizeof(SysInfo), then every field's offset in
    // declaration order, which is the table's order.
    ASSERT_EQ(kestrova_sysinfo_layout_c_count, kestrova::kSysInfoFields.size() + 1);
    EXPECT_EQ(kestrova_sysinfo_layout_c[0], sizeof(SysInfo));
    for (size_t i = 0; i < kestrova::kSysInfoFields.size(); ++i) {
        EXPECT_EQ(kestrova_sysinfo_layout_c[i + 1], kestrova::kSysInfoFields[i].offset)
            << kestrova::kSysInfoFields[i].name;
    }
}

}  // namespace
