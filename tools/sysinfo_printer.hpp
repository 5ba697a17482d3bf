// SPDX-License-Identifier: MIT
// A parsed SysInfo record as text or as JSON members, field by field from
// the record's field table, each field shown as set by a line, holding its
// default, or refused; and the explanation of every line, in both forms.
#pragma once

#include <string>
#include <vector>

#include "output.hpp"
#include "parse_explain.hpp"
#include "parse_watch.hpp"

namespace kestrova::cli {

void AppendSysInfoText(std::string& out, const SysInfo& r, const ParseWatch& w, Explainer& e);
void AppendSysInfoJsonMembers(std::string& out, const SysInfo& r, const ParseWatch& w,
                              Explainer& e);

// The explanation, written a line at a time as the key pass reaches each
// line, so that its memory does not follow the text's length: in text,
// each line's entry; in JSON, each line's object of the "lines" array,
// which the caller opens and closes.
class ExplanationWriter final : public LineListener {
  public:
    ExplanationWriter(Sink& sink, Explainer& e, bool json) : sink_(sink), e_(e), json_(json) {}
    ExplanationWriter(const ExplanationWriter&) = delete;
    ExplanationWriter& operator=(const ExplanationWriter&) = delete;
    ~ExplanationWriter() { Pass(); }
    void Line(const LineNote& n) override;
    // Passes the entries gathered in the writer's block on to the sink;
    // due before anything else is written there.
    void Pass();

  private:
    static constexpr size_t kBlock = 1 << 16;
    static constexpr size_t kLongestFastEntry = 256;
    Sink& sink_;
    Explainer& e_;
    bool json_;
    bool first_ = true;
    std::string scratch_;  // a message, before it is escaped
    std::vector<char> block_ = std::vector<char>(kBlock);
    size_t used_ = 0;
};

// The line after the text's entries: its counts, and what a model of 0
// channels cost.
void AppendExplanationSummary(std::string& out, const ParseWatch& w, Explainer& e);

}  // namespace kestrova::cli
