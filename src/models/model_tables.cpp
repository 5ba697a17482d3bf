// SPDX-License-Identifier: MIT
// Properties of the model tables that the lookups and the model pass rely
// on, checked when the library is built: an edited table that breaks one of
// them does not compile.
#include "model_tables.hpp"

#include "model_table_checks.hpp"

namespace kestrova {

static_assert(table_checks::AllTextIsAscii(), "table texts are plain ASCII");
static_assert(table_checks::TextFieldsArePadded(), "text fields are NUL-padded to their end");
static_assert(table_checks::PrefixLengthsHold(),
              "a LongPrefix has 9 characters and a ShortModel 6");
static_assert(table_checks::FriendlyNameLengthsHold(),
              "a FriendlyName has 6 or 11 characters, a family name 6");
static_assert(table_checks::LongerNamesComeFirst(),
              "no FriendlyName is preceded by a shorter name that begins it");
static_assert(table_checks::FamiliesAreClosed(),
              "every FamilyName names exactly one family row and every row is named");
static_assert(table_checks::ShortModelsAreFriendlyNames(),
              "each ShortModel is a FriendlyName, so a prefixed id always reaches a family");
static_assert(table_checks::PrefixesStandAlone(),
              "no LongPrefix begins with a FriendlyName or another LongPrefix");
static_assert(table_checks::PathsMatchCounts(),
              "request paths are set exactly where the family has the matching hardware");
static_assert(table_checks::CodecMasksUseKnownBits(), "codec masks use only the codec bits");
static_assert(table_checks::FamilyNamesAreUnique(), "no two family rows share a name");
static_assert(FriendlyNameTable.size() == KESTROVA_FRIENDLY_NAME_COUNT,
              "the header's count of friendly names is the table's");

}  // namespace kestrova
