// SPDX-License-Identifier: MIT
// A parsed SysInfo record as text or as JSON members, field by field from
// the record's field table, each field shown as set by a line, holding its
// default, or refused; and the explanation of every line, in both forms.
#pragma once

#include <string>

#include "output.hpp"
#include "parse_explain.hpp"
#include "parse_watch.hpp"

namespace kestrova::cli {

void AppendSysInfoText(std::string& out, const SysInfo& r, const ParseWatch& w, Explainer& e);
void AppendSysInfoJsonMembers(std::string& out, const SysInfo& r, const ParseWatch& w,
                              Explainer& e);

// The explanation is written on as it grows, so that its memory does not
// follow the text's length.
void AppendExplanationText(Sink& sink, const ParseWatch& w, Explainer& e);
// The "lines" member: an array of one object a line.
void AppendExplanationJson(Sink& sink, const ParseWatch& w, Explainer& e);

}  // namespace kestrova::cli
