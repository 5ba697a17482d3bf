// SPDX-License-Identifier: MIT
// The ServerParam layout as hosts read it by position, the offsets the
// header shows, the field tables' own check, and the status codes hosts
// compare with. The offsets are written once, in the field
// table of record_fields.hpp, which checks itself against the C++ compiler when it compiles; here
// it meets the C compiler's layout.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <regex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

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

// The offset that the header writes beside each field, in the order of the
// record's declaration.
std::vector<std::pair<std::string, size_t>> HeaderOffsets(const std::string& record) {
    std::ifstream in(KESTROVA_PUBLIC_HEADER);
    EXPECT_TRUE(in.is_open()) << "cannot read " << KESTROVA_PUBLIC_HEADER;
    const std::regex field(R"re(^ +(?:char|int32_t) (\w+)[^;]*; +/\* *([0-9]+)(?:[: ].*)?\*/$)re");
    std::vector<std::pair<std::string, size_t>> offsets;
    std::string line;
    std::smatch m;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == "typedef struct " + record + " {") inside = true;
        if (line == "} " + record + ";") inside = false;
        if (inside && std::regex_match(line, m, field)) {
            offsets.emplace_back(m[1], std::stoul(m[2]));
        }
    }
    return offsets;
}

template <size_t N>
std::vector<std::pair<std::string, size_t>> TableOffsets(
    const std::array<kestrova::RecordField, N>& table) {
    std::vector<std::pair<std::string, size_t>> offsets;
    for (const kestrova::RecordField& f : table) offsets.emplace_back(f.name, f.offset);
    return offsets;
}

// What a host reads in the header beside each field is the table's offset.
TEST(RecordLayout, TheHeaderShowsTheTablesOffsets) {
    EXPECT_EQ(HeaderOffsets("ServerParam"), TableOffsets(kestrova::kServerParamFields));
    EXPECT_EQ(HeaderOffsets("SysInfo"), TableOffsets(kestrova::kSysInfoFields));
}

// The field tables' own check refuses a table that does not cover its
// record end to end, field after field, with int32 numbers.
// A name that no field has gives the size of the table, and the search
// reads no row past the last: as a constant expression, a read out of the
// array would not compile.
TEST(RecordFieldChecks, AnUnknownFieldNameGivesTheTableSize) {
    using kestrova::FieldIndex;
    using kestrova::kSysInfoFields;
    constexpr size_t kNone = FieldIndex(kSysInfoFields, "NoSuchField");
    constexpr size_t kLast = FieldIndex(kSysInfoFields, kSysInfoFields.back().name);
    EXPECT_EQ(kNone, kSysInfoFields.size());
    EXPECT_EQ(kLast, kSysInfoFields.size() - 1);
    EXPECT_EQ(FieldIndex(kSysInfoFields, kSysInfoFields.front().name), 0u);
}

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
