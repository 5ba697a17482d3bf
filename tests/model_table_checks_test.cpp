// SPDX-License-Identifier: MIT
// The compile-time checks over the model tables refuse what they should and
// accept what they should: a table that a check wrongly refuses cannot be
// built, and one that it wrongly accepts ships a family whose request paths
// do not match its hardware. The family variants are checked where the
// checks themselves run, when the test is compiled.
#include <gtest/gtest.h>

#include <cstddef>

#include "model_table_checks.hpp"
#include "model_tables.hpp"

namespace kestrova {
namespace {

// A family with four inputs, two outputs, serial ports and four cameras.
constexpr const ServerParam& kBase = FamilyParamTable[0];
static_assert(kBase.DINumber != 0 && kBase.DONumber != 0 && kBase.GetDIPath[0] != '\0' &&
              kBase.SetDOPath[0] != '\0');

template <size_t N>
constexpr void Clear(char (&field)[N]) {
    for (char& c : field) c = '\0';
}

constexpr ServerParam WithoutInputs(bool keep_get_di_path) {
    ServerParam p = kBase;
    p.DINumber = 0;
    if (!keep_get_di_path) Clear(p.GetDIPath);
    return p;
}

constexpr ServerParam WithoutOutputs(bool keep_set_do_path) {
    ServerParam p = kBase;
    p.DONumber = 0;
    if (!keep_set_do_path) Clear(p.SetDOPath);
    return p;
}

using table_checks::FamilyPathsMatchCounts;

static_assert(FamilyPathsMatchCounts(kBase));
// Outputs but no inputs, with SetDOPath and no GetDIPath: a valid family.
static_assert(FamilyPathsMatchCounts(WithoutInputs(false)));
// No outputs but still SetDOPath, or no inputs but still GetDIPath: refused.
static_assert(!FamilyPathsMatchCounts(WithoutOutputs(true)));
static_assert(!FamilyPathsMatchCounts(WithoutInputs(true)));
// No outputs and no SetDOPath: valid.
static_assert(FamilyPathsMatchCounts(WithoutOutputs(false)));

TEST(ModelTableChecks, SetDOPathGoesWithTheOutputCountAndGetDIPathWithTheInputs) {
    struct Case {
        const char* what;
        ServerParam family;
        bool accepted;
    };
    const Case cases[] = {
        {"a family of the table", kBase, true},
        {"outputs but no inputs", WithoutInputs(false), true},
        {"no outputs and no SetDOPath", WithoutOutputs(false), true},
        {"no outputs but a SetDOPath", WithoutOutputs(true), false},
        {"no inputs but a GetDIPath", WithoutInputs(true), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FamilyPathsMatchCounts(c.family), c.accepted) << c.what;
    }
}

TEST(ModelTableChecks, EveryFamilyOfTheTablePasses) {
    for (const ServerParam& p : FamilyParamTable) {
        EXPECT_TRUE(FamilyPathsMatchCounts(p)) << p.Name;
    }
    EXPECT_EQ(FriendlyNameTable.size(), size_t{KESTROVA_FRIENDLY_NAME_COUNT});
}

}  // namespace
}  // namespace kestrova
