// SPDX-License-Identifier: MIT
// The model lookups as the exports and the tool call them: identification
// string to friendly name and family, friendly name to family parameters,
// and the list of friendly names.
#pragma once

#include "family_copy.hpp"            // IWYU pragma: export
#include "find_friendly_row.hpp"      // IWYU pragma: export
#include "friendly_name_list.hpp"     // IWYU pragma: export
#include "resolve_friendly_name.hpp"  // IWYU pragma: export
