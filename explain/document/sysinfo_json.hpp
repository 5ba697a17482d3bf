// SPDX-License-Identifier: MIT
// The JSON document of a system-information text's explanation: its
// members, from "schema_version" to "warnings" and, asked for, "lines",
// without the braces around them, which the caller writes with what it
// puts before them (the tool, its "input").
#pragma once

#include "sysinfo_explanation.hpp"
#include "text_out.hpp"

namespace kestrova::explain {

// Scans x if it has not been, then writes its members to out: the
// record's, field by field, "line_counts", "warnings", and with lines
// "lines", each line's object, from a second watched scan of their own
// (the record's members stand first). Passes full blocks on as it goes.
void WriteSysInfoJsonMembers(TextOut& out, SysInfoExplanation& x, bool lines);

// The whole document, as the library hands it to a host: "{", the members
// with "lines", "}".
void WriteSysInfoDocument(TextOut& out, SysInfoExplanation& x);

}  // namespace kestrova::explain
