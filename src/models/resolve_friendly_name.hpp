// SPDX-License-Identifier: MIT
// The mapping of an identification string to its friendly name and family,
// which both the friendly-name export and the parameter lookup use.
//
// A string of 14 characters or more that begins with a long prefix maps to
// the prefix's short model code and the five characters after the prefix;
// otherwise a string of 11 characters or more that begins with a friendly
// name maps to its own first eleven characters. The family is the one that
// a lookup by friendly name gives for the mapped name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "code_page.hpp"
#include "find_friendly_row.hpp"
#include "kestrova.h"

namespace kestrova {

// How a mapping was decided. The exports read the status and the family;
// the tool's explain mode reads the rows.
struct MapDecision {
    int32_t status = KESTROVA_STATUS_NOT_FOUND;
    size_t length = 0;          // the id's length, counted up to the 14 that matter
    int prefix_row = kNoRow;    // ModelPrefixTable row that matched
    int friendly_row = kNoRow;  // FriendlyNameTable row that begins an id without a long prefix
    // FamilyParamTable row of the mapped name, when it reaches one; left
    // kNoRow by MapFriendlyName, which needs no family.
    int family_row = kNoRow;
};

// Maps an identification string to its friendly name in out[0..11]; writes
// nothing unless the status is OK.
MapDecision MapFriendlyName(const CodePage& cp, const char* id, char* out);

// Maps an identification string and fills *param from the mapped name's
// family, with the mapped name in Name; gives the status.
int32_t FindParamForServer(const CodePage& cp, const char* id, ServerParam* param);

}  // namespace kestrova
