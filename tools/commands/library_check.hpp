// SPDX-License-Identifier: MIT
// The tool answers through the shared library it loaded, as a host would,
// and explains through the core it was built with. The two must be the
// same rules, or an answer and its explanation could disagree: the version
// is compared at start-up, and every answer that the tool shows with
// something of the core's is computed both ways and compared before it is
// shown: the friendly name that map --explain explains and map --json
// gives with its reason and family, the record beside
// which params names the family, the record whose fields parse gives a
// state, and the list beside which models names the families. A plain
// 'map' shows the library's answer alone.
#pragma once

#include <string_view>

namespace kestrova::cli {

// Returns false, with a one-line message, when the loaded library is not
// the release the tool was built with.
bool LoadedLibraryMatches();

// Reports that the loaded library and the tool's core gave different
// answers on what ("the record of standard input"); returns kExitFailure.
int Disagreement(std::string_view what);

}  // namespace kestrova::cli
