// SPDX-License-Identifier: MIT
// The SysInfo layout is the host's interface: a host reads the record by
// position, so its size and every offset are fixed, in C++ as in C. The
// offsets are written once, in the field table of record_fields.hpp, which
// checks itself against the C++ compiler when it compiles; here it meets
// the C compiler's layout.
#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>
#include <type_traits>

#include "kestrova.h"
#include "record_fields.hpp"
#include "record_layout.hpp"

namespace {

static_assert(std::is_standard_layout_v<SysInfo> && std::is_trivially_copyable_v<SysInfo>);
static_assert(alignof(SysInfo) <= 4);

// The elements of the per-channel and preset fields, reached from the
// table by their size, are where the C++ compiler puts them.
constexpr const kestrova::RecordField& Field(std::string_view name) {
    return kestrova::kSysInfoFields[kestrova::FieldIndex(kestrova::kSysInfoFields, name)];
}
constexpr size_t ElementAt(std::string_view name, size_t channel, size_t slot = 0) {
    const kestrova::RecordField& f = Field(name);
    return f.offset + (channel * f.slots + slot) * f.element_size();
}
static_assert(ElementAt("Location", 15) == offsetof(SysInfo, Location[15]));
static_assert(ElementAt("Preset", 3, 2) == offsetof(SysInfo, Preset[3][2]));
static_assert(ElementAt("Preset", 15, 19) == offsetof(SysInfo, Preset[15][19]));
static_assert(ElementAt("PTZEnabled", 15) == offsetof(SysInfo, PTZEnabled[15]));

TEST(SysInfoLayout, CAndCppAgree) {
    EXPECT_EQ(kestrova::testing::LayoutDifferences(kestrova_c_sysinfo, kestrova::kSysInfoFields,
                                                   sizeof(SysInfo)),
              "");
}

}  // namespace
