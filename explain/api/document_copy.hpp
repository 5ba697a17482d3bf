// SPDX-License-Identifier: MIT
// The documents as the exports hand them over: a copy in the C heap that
// the host frees with KestrovaExplain_Free. This layer is the library's
// alone; the tool sees none of it.
#pragma once

#include <cstddef>
#include <string_view>

namespace kestrova::explain {

// Copies document, with a NUL after it, into a block of the C heap;
// nullptr when memory runs out.
char* CopyDocument(std::string_view document);
// The same of the pieces a, b and c, one after another.
char* JoinDocument(std::string_view a, std::string_view b, std::string_view c);

}  // namespace kestrova::explain
