// SPDX-License-Identifier: MIT
// Properties of the parser's tables, checked when the library is built.
#include "sysinfo_table_checks.hpp"

#include "flag_name_tables.hpp"
#include "sysinfo_key_table.hpp"

namespace kestrova {
namespace {

using namespace sysinfo_checks;

static_assert(KeyRowsAreConsistent(SysInfoKeyTable), "key rows: NameLength and MaxLength agree");
static_assert(FlagTableIsSound(VideoCodecTable));
static_assert(FlagTableIsSound(AudioCodecTable));
static_assert(FlagTableIsSound(StreamingProtocolTable));
static_assert(BitsFollowRows(StreamingProtocolTable),
              "row n of the protocol table has bit 2 to the n");

}  // namespace
}  // namespace kestrova
