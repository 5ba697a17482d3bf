// SPDX-License-Identifier: MIT
// The ServerParam layout as hosts read it by position, the field tables'
// own check, and the status codes hosts compare with. The offsets are written once, in the field
// table of record_fields.hpp, which checks itself against the C++ compiler when it compiles; here
// it meets the C compiler's layout.
#include <gtest/gtest.h>

#include <array>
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

// The field tables' own check refuses a table that does not cover its
// record end to end, field after field, with int32 numbers.
TEST(RecordFieldChecks, ATableMustCoverItsRecordFieldAfterField) {
    using kestrova::FieldKind;
    using kestrova::RecordField;
    using kestrova::record_fields_detail::CoversRecord;
    using Three = std::array<RecordField, 3>;
    constexpr size_t kSize = 56;  // a 40-byte text, an int32 and 3 int32 values
    const Three good{{{"Name", 0, 40, FieldKind::Text},
                      {"Count", 40, 4, FieldKind::Integer},
                      {"Values", 44, 12, FieldKind::Integer, 3}}};
    EXPECT_TRUE(CoversRecord(good, kSize));
    struct Case {
        const char* what;
        Three table;
        size_t record_size;
    };
    const Case cases[] = {
        {"a table that ends before the record", good, kSize + 4},
        {"a table that runs past the record", good, kSize - 4},
        {"a gap between two fields",
         {{{"Name", 0, 40, FieldKind::Text},
           {"Count", 44, 4, FieldKind::Integer},
           {"Values", 48, 8, FieldKind::Integer, 2}}},
         kSize},
        {"two fields over each other",
         {{{"Name", 0, 40, FieldKind::Text},
           {"Count", 36, 8, FieldKind::Integer, 2},
           {"Values", 44, 12, FieldKind::Integer, 3}}},
         kSize},
        {"a table that starts late",
         {{{"Name", 4, 36, FieldKind::Text},
           {"Count", 40, 4, FieldKind::Integer},
           {"Values", 44, 12, FieldKind::Integer, 3}}},
         kSize},
        {"a number of no bytes",
         {{{"Name", 0, 40, FieldKind::Text},
           {"Count", 40, 0, FieldKind::Integer},
           {"Values", 40, 16, FieldKind::Integer, 4}}},
         kSize},
        {"a text of no bytes",
         {{{"Name", 0, 40, FieldKind::Text},
           {"Empty", 40, 0, FieldKind::Text},
           {"Values", 40, 16, FieldKind::Integer, 4}}},
         kSize},
        {"a field of no elements",
         {{{"Name", 0, 40, FieldKind::Text},
           {"Count", 40, 4, FieldKind::Integer},
           {"Values", 44, 12, FieldKind::Integer, 0}}},
         kSize},
        {"elements that do not divide their field",
         {{{"Name", 0, 40, FieldKind::Text, 3},
           {"Count", 40, 4, FieldKind::Integer},
           {"Values", 44, 12, FieldKind::Integer, 3}}},
         kSize},
        {"a number of 8 bytes",
         {{{"Name", 0, 40, FieldKind::Text},
           {"Count", 40, 4, FieldKind::Integer},
           {"Values", 44, 12, FieldKind::VideoCodecMask, 1}}},
         kSize},
        {"numbers of 2 bytes",
         {{{"Name", 0, 40, FieldKind::Text},
           {"Count", 40, 4, FieldKind::Version, 2},
           {"Values", 44, 12, FieldKind::Integer, 3}}},
         kSize},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(CoversRecord(c.table, c.record_size)) << c.what;
    }
}

}  // namespace
