// SPDX-License-Identifier: MIT
// Properties of the model tables that the lookups and the model pass rely
// on, checked when the library is built: an edited table that breaks one of
// them does not compile.
#include "model_tables.hpp"

#include "model_table_checks.hpp"

namespace kestrova {

// Runs the predicates of model_table_checks.hpp over the three built-in tables inside
// static_asserts, so the checks cost nothing at run time and a failing one stops the build with
// its message. Each assertion stands alone, and their order carries no meaning.
static_assert(table_checks::AllTextIsAscii(ModelPrefixTable, FriendlyNameTable, FamilyParamTable),
              "table texts are plain ASCII");
static_assert(table_checks::TextFieldsArePadded(ModelPrefixTable, FriendlyNameTable,
                                                FamilyParamTable),
              "text fields are NUL-padded to their end");
static_assert(table_checks::PrefixLengthsHold(ModelPrefixTable),
              "a LongPrefix has 9 characters and a ShortModel 6");
// Also catches a row count set too high: std::array fills the missing rows with zeros, and an
// empty name has length 0, neither 6 nor 11.
static_assert(table_checks::FriendlyNameLengthsHold(FriendlyNameTable, FamilyParamTable),
              "a FriendlyName has 6 or 11 characters, a family name 6");
static_assert(table_checks::LongerNamesComeFirst(FriendlyNameTable),
              "no FriendlyName is preceded by a shorter name that begins it");
static_assert(table_checks::FamiliesAreClosed(FriendlyNameTable, FamilyParamTable),
              "every FamilyName names exactly one family row and every row is named");
// Relies on FamiliesAreClosed for the second half of the way: "KD5063-1T" gives "QN8167", which is
// a friendly name, and its FamilyName then leads to exactly one family row.
static_assert(table_checks::ShortModelsAreFriendlyNames(ModelPrefixTable, FriendlyNameTable),
              "each ShortModel is a FriendlyName, so a prefixed id always reaches a family");
static_assert(table_checks::PrefixesStandAlone(ModelPrefixTable, FriendlyNameTable),
              "no LongPrefix begins with a FriendlyName or another LongPrefix");
static_assert(table_checks::PathsMatchCounts(FamilyParamTable),
              "request paths are set exactly where the family has the matching hardware");
static_assert(table_checks::CodecMasksUseKnownBits(FamilyParamTable),
              "codec masks use only the codec bits");
static_assert(table_checks::FamilyNamesAreUnique(FamilyParamTable),
              "no two family rows share a name");
// Counts rows, not distinct names, so both "KD21x8" rows are included in the 91. Adding or
// removing a row means changing the public constant too.
static_assert(FriendlyNameTable.size() == KESTROVA_FRIENDLY_NAME_COUNT,
              "the header's count of friendly names is the table's");

}  // namespace kestrova
