// SPDX-License-Identifier: MIT
// The ServerParam layout as hosts read it by position, and the status codes
// they compare with. The offsets are written once, in the field table of
// record_fields.hpp, which checks itself against the C++ compiler when it
// compiles; here it meets the C compiler's layout.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "kestrova.h"
#include "record_fields.hpp"
#include "record_layout.hpp"

namespace {

static_assert(std::is_standard_layout_v<ServerParam> && std::is_trivially_copyable_v<ServerParam>);
static_assert(alignof(ServerParam) <= 4);

static_assert(KESTROVA_STATUS_OK == 0);
static_assert(KESTROVA_STATUS_NOT_FOUND == -1);
static_assert(static_cast<uint32_t>(KESTROVA_STATUS_OUT_OF_MEMORY) == 0x80000002u);

TEST(ServerParamLayout, CAndCppAgree) {
    EXPECT_EQ(kestrova::testing::LayoutDifferences(
                  kestrova_c_server_param, kestrova::kServerParamFields, sizeof(ServerParam)),
              "");
}

}  // namespace
