// SPDX-License-Identifier: MIT
// The compile-time checks over the parser's tables refuse a bad table: each
// case below breaks one rule of a good table and must be refused, so a
// check that stopped looking (a refusal turned into an acceptance) fails
// here, while the library's own tables still build. Each check also
// accepts its good table, so a check that refuses too much fails too.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "flag_name_tables.hpp"
#include "kestrova.h"
#include "match_sysinfo_key.hpp"
#include "sysinfo_key_table.hpp"
#include "sysinfo_table_checks.hpp"

namespace kestrova {
namespace {

using namespace sysinfo_checks;
using KeyTable = std::array<SysInfoKey, SysInfoKeyTable.size()>;

// Copies a name and clears the rest of the field, so nothing of a longer old name remains: writing
// "Even" over "Event" also wipes the final t. The name must be shorter than the field, which
// leaves room for at least one NUL.
template <size_t N>
constexpr void SetName(char (&field)[N], const char* name) {
    size_t i = 0;
    for (; name[i] != '\0'; ++i) field[i] = name[i];
    for (; i < N; ++i) field[i] = '\0';
}

// The library's key table with one change.
KeyTable KeysWith(const std::function<void(KeyTable&)>& change) {
    // The change is made on a copy, so the library's table stays good for the other cases. With
    // one change per table, a refusal can be put down to that change.
    KeyTable t = SysInfoKeyTable;
    change(t);
    return t;
}

struct KeyCase {
    const char* what;
    KeyTable table;
};

TEST(SysInfoTableChecks, KeyRowsRefuseEachBrokenRule) {
    ASSERT_TRUE(KeyRowsAreConsistent(SysInfoKeyTable));
    const KeyCase cases[] = {
        {"a NameLength one short of the name", KeysWith([](KeyTable& t) { t[4].NameLength = 4; })},
        {"a NameLength one past the name", KeysWith([](KeyTable& t) { t[4].NameLength = 6; })},
        {"a name of 24 characters, no room for its terminator", KeysWith([](KeyTable& t) {
             for (char& c : t[15].Name) c = 'M';
             t[15].NameLength = 24;
         })},
        {"a negative NameLength", KeysWith([](KeyTable& t) { t[4].NameLength = -1; })},
        {"a MaxLength on an Integer row", KeysWith([](KeyTable& t) { t[4].MaxLength = 4; })},
        {"a MaxLength on a FlagList row", KeysWith([](KeyTable& t) { t[13].MaxLength = 32; })},
        {"a MaxLength on the Version row", KeysWith([](KeyTable& t) { t[3].MaxLength = 0; })},
        {"a Text row with no MaxLength", KeysWith([](KeyTable& t) { t[1].MaxLength = -1; })},
        {"a Text row with a MaxLength of 0", KeysWith([](KeyTable& t) { t[1].MaxLength = 0; })},
        {"a second model key",
         KeysWith([](KeyTable& t) { t[16].ValueType = ValueType::ModelKey; })},
        {"row 0 named otherwise", KeysWith([](KeyTable& t) { SetName(t[0].Name, "Modem"); })},
        {"row 0 a Text row", KeysWith([](KeyTable& t) { t[0].ValueType = ValueType::Text; })},
        {"row 0 matched per channel",
         KeysWith([](KeyTable& t) { t[0].MatchKind = KeyMatchKind::PerChannel; })},
        {"row 0 stored in 41 bytes", KeysWith([](KeyTable& t) { t[0].MaxLength = 41; })},
    };
    for (const KeyCase& c : cases) {
        EXPECT_FALSE(KeyRowsAreConsistent(c.table)) << c.what;
    }
    // The edges that a rule still lets through.
    EXPECT_TRUE(KeyRowsAreConsistent(KeysWith([](KeyTable& t) { t[1].MaxLength = 1; })))
        << "a Text row with a MaxLength of 1";
    EXPECT_TRUE(KeyRowsAreConsistent(KeysWith([](KeyTable& t) {
        for (char& c : t[15].Name) c = 'M';
        t[15].Name[23] = '\0';
        t[15].NameLength = 23;
    }))) << "a name of 23 characters, the longest with its terminator";
}

// The key matcher compares a name's first four bytes as one word.
TEST(SysInfoTableChecks, KeyNamesHaveFourCharactersOrMore) {
    using match_detail::KeyNamesAreLongEnoughToCompareByWords;
    EXPECT_TRUE(KeyNamesAreLongEnoughToCompareByWords(SysInfoKeyTable));
    EXPECT_TRUE(KeyNamesAreLongEnoughToCompareByWords(KeysWith([](KeyTable& t) {
        // Name and length change together here and below, which keeps the row consistent. What
        // differs between the two cases is whether the name has four characters, the shortest
        // accepted, or three.
        SetName(t[kEventRow].Name, "Even");
        t[kEventRow].NameLength = 4;
    })));
    EXPECT_FALSE(KeyNamesAreLongEnoughToCompareByWords(KeysWith([](KeyTable& t) {
        SetName(t[kEventRow].Name, "Eve");
        t[kEventRow].NameLength = 3;
    }))) << "a name of three characters";
}

TEST(SysInfoTableChecks, EveryKeyRowNeedsTheFieldItsTypeWrites) {
    ASSERT_TRUE(EveryRowHasItsField(SysInfoKeyTable));
    // These cases change a row's ValueType and nothing else, so its name still leads to the same
    // field while the type asks for another kind of storage.
    const KeyCase cases[] = {
        {"a Text row over an integer field",
         KeysWith([](KeyTable& t) { t[kCameraNumberRow].ValueType = ValueType::Text; })},
        {"an Integer row over a text field",
         KeysWith([](KeyTable& t) { t[kHostNameRow].ValueType = ValueType::Integer; })},
        {"a FlagList row over a text field",
         KeysWith([](KeyTable& t) { t[kPresetRow].ValueType = ValueType::FlagList; })},
        {"a Version row other than CapVersion",
         KeysWith([](KeyTable& t) { t[kEventRow].ValueType = ValueType::Version; })},
        {"a model key in the key pass",
         KeysWith([](KeyTable& t) { t[kRTSPPortRow].ValueType = ValueType::ModelKey; })},
    };
    for (const KeyCase& c : cases) {
        EXPECT_FALSE(EveryRowHasItsField(c.table)) << c.what;
    }
    // A row added at the end, which no field stands for.
    std::array<SysInfoKey, SysInfoKeyTable.size() + 1> longer{};
    // The library's rows keep their places, so a refusal can only come from the row added after
    // them.
    for (size_t i = 0; i < SysInfoKeyTable.size(); ++i) longer[i] = SysInfoKeyTable[i];
    // The row is well formed in itself, with a length that fits its name and no MaxLength, which
    // leaves the lack of a field as the reason to refuse it. The Text version below likewise has a
    // proper MaxLength of 32.
    longer.back() = {"Zone", 4, ValueType::Integer, KeyMatchKind::Exact, -1};
    EXPECT_FALSE(EveryRowHasItsField(longer)) << "an Integer row without its field";
    longer.back() = {"Zone", 4, ValueType::Text, KeyMatchKind::Exact, 32};
    EXPECT_FALSE(EveryRowHasItsField(longer)) << "a Text row without its field";
}

TEST(SysInfoTableChecks, ATextRowFitsItsField) {
    // HostName stores up to 32 bytes, so the field sizes 33, 32 and 31 are one byte to spare, an
    // exact fit and one byte too few.
    EXPECT_TRUE(TextRowFits(SysInfoKeyTable, kHostNameRow, 33));
    EXPECT_TRUE(TextRowFits(SysInfoKeyTable, kHostNameRow, 32)) << "filled to the end";
    EXPECT_FALSE(TextRowFits(SysInfoKeyTable, kHostNameRow, 31)) << "one byte past the field";
    EXPECT_FALSE(TextRowFits(SysInfoKeyTable, kEventRow, 64)) << "not a Text row";
    EXPECT_FALSE(
        TextRowFits(KeysWith([](KeyTable& t) { t[kEventRow].MaxLength = 4; }), kEventRow, 64))
        << "an Integer row with a MaxLength";
    EXPECT_FALSE(
        TextRowFits(KeysWith([](KeyTable& t) { t[kHostNameRow].MaxLength = 0; }), kHostNameRow, 33))
        << "a Text row that stores nothing";
}

template <size_t N>
bool Sound(const std::array<FlagName, N>& table) {
    return FlagTableIsSound(table);
}

TEST(SysInfoTableChecks, FlagTablesRefuseEachBrokenRule) {
    // One name exactly at the length limit and one a single character past it, for the accepting
    // and the refusing side of the same rule.
    const std::string longest(kMaxFlagTokenLength, 'A');
    const std::string too_long(kMaxFlagTokenLength + 1, 'A');
    using Two = std::array<FlagName, 2>;
    EXPECT_TRUE(Sound(Two{{{"JPEG", 1}, {"H263", 2}}}));
    // 0x40000000 is the highest bit below the sign bit, so this row is at the upper limit in both
    // its name and its value.
    EXPECT_TRUE(Sound(Two{{{"JPEG", 1}, {longest.c_str(), 0x40000000}}})) << "the longest name";
    EXPECT_FALSE(Sound(Two{{{"JPEG", 1}, {"H263", 0}}})) << "no bit";
    // INT32_MIN has a single bit set, so a test for exactly one bit would let it through; the sign
    // has to be checked separately.
    EXPECT_FALSE(Sound(Two{{{"JPEG", 1}, {"H263", INT32_MIN}}})) << "the sign bit";
    // 6 is 4 + 2, and neither bit is used by the other row, so a check for shared bits alone would
    // accept it.
    EXPECT_FALSE(Sound(Two{{{"JPEG", 1}, {"H263", 6}}})) << "two bits";
    EXPECT_FALSE(Sound(Two{{{"JPEG", 1}, {"", 2}}})) << "an empty name";
    EXPECT_FALSE(Sound(Two{{{"JPEG", 1}, {too_long.c_str(), 2}}})) << "a name past the limit";
    EXPECT_FALSE(Sound(Two{{{"JPEG", 1}, {"JPEG", 2}}})) << "a name twice";
    EXPECT_FALSE(Sound(Two{{{"JPEG", 4}, {"H263", 4}}})) << "a bit twice";
    // The equal names are in the first and third rows, so comparing neighbours is not enough to
    // find them.
    EXPECT_FALSE(Sound(std::array<FlagName, 3>{{{"JPEG", 1}, {"H263", 2}, {"JPEG", 4}}}))
        << "a name twice, apart";

    using Three = std::array<FlagName, 3>;
    // The bits double from row to row, 1, 2, 4. The swapped table below holds the same set of
    // bits, so the order itself must be looked at.
    EXPECT_TRUE(BitsFollowRows(Three{{{"A", 1}, {"B", 2}, {"C", 4}}}));
    EXPECT_FALSE(BitsFollowRows(Three{{{"A", 1}, {"C", 4}, {"B", 2}}})) << "two rows swapped";
    EXPECT_FALSE(BitsFollowRows(Three{{{"A", 1}, {"B", 2}, {"C", 8}}})) << "a bit skipped";
}

TEST(SysInfoTableChecks, NamedBitsPairWithTheRowsOneToOne) {
    constexpr std::array<FlagName, 2> table{{{"G722", 0x100}, {"G729", 0x200}}};
    // The order differs from the table's on purpose: constants are paired with rows by name, not
    // by position.
    constexpr NamedBit same[] = {{"G729", 0x200}, {"G722", 0x100}};
    constexpr NamedBit one_missing[] = {{"G722", 0x100}};
    constexpr NamedBit one_more[] = {{"G722", 0x100}, {"G729", 0x200}, {"GAMR", 0x800}};
    // Every name is found and the counts agree, so the values have to be compared too.
    constexpr NamedBit wrong_bit[] = {{"G722", 0x100}, {"G729", 0x400}};
    constexpr NamedBit unknown_name[] = {{"G722", 0x100}, {"AAC4", 0x200}};
    // There are as many constants as rows, and both constants find a row with the right bit. The
    // fault shows only when the search also runs the other way and G729 finds no constant.
    constexpr NamedBit twice[] = {{"G722", 0x100}, {"G722", 0x100}};
    EXPECT_TRUE(ConstantsMatchTable(table, same)) << "in another order";
    EXPECT_FALSE(ConstantsMatchTable(table, one_missing)) << "a row without its constant";
    EXPECT_FALSE(ConstantsMatchTable(table, one_more)) << "a constant without its row";
    EXPECT_FALSE(ConstantsMatchTable(table, wrong_bit)) << "a constant of another bit";
    EXPECT_FALSE(ConstantsMatchTable(table, unknown_name)) << "a constant of no row's name";
    EXPECT_FALSE(ConstantsMatchTable(table, twice)) << "one row named twice, one not at all";
}

}  // namespace
}  // namespace kestrova
