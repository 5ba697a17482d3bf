// SPDX-License-Identifier: MIT
// A ServerParam record as text or as one line of JSON, field by field from
// the record's field table, with the family's name after Name.
#pragma once

#include <string>
#include <string_view>

#include "kestrova.h"

namespace kestrova::cli {

void AppendParamText(std::string& out, const ServerParam& p, std::string_view family);

// The members of the record, each followed by a comma except the last;
// the caller opens and closes the object.
void AppendParamJsonMembers(std::string& out, const ServerParam& p, std::string_view family);

}  // namespace kestrova::cli
