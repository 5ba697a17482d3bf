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

// The document of x, which has not been scanned, in two pieces from one
// scan: head, "{" and the members up to the opening bracket of "lines";
// lines, the lines' objects. The document is head, lines and "]}": a host's
// copy is put together from them with no copy between.
void WriteSysInfoDocumentPieces(SysInfoExplanation& x, std::string& head, TextOut& lines);

}  // namespace kestrova::explain
