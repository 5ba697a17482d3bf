// SPDX-License-Identifier: MIT
// The explanation of a parse in the text's own terms: for each line what
// became of it and why, and what would have been taken instead.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "parse_watch.hpp"
#include "part.hpp"

namespace kestrova::explain {

const char* OutcomeName(Outcome o);

// A reason's stable code and what it means, one row for each reason in
// the enumeration's order, as the man page and 'kestrova help reasons'
// list them.
struct ReasonRow {
    Reason reason;
    const char* code;
    const char* meaning;  // with the limits' places; ReasonMeaning fills them
};
std::span<const ReasonRow> Reasons();
// The stable code of a reason, as --json --explain gives it.
const char* ReasonCode(Reason r);
std::string_view ReasonCodeView(Reason r);
// What a reason code means, the limits filled in.
std::string ReasonMeaning(Reason r);

// What the messages draw on beyond the line itself.
class Explainer {
  public:
    Explainer(std::string_view text, const ParseWatch& watch, const SysInfo& record)
        : text_(text), watch_(watch), record_(record) {}

    // The sentence for a line, as --explain shows it. A mistake that
    // affects many lines is named in full on the first of them.
    std::string Message(const LineNote& note);
    void AppendMessage(std::string& out, const LineNote& note);
    // The sentence of a reason whose sentence does not depend on the line;
    // empty for the others.
    std::string_view FixedMessage(const LineNote& note) const;
    // What the line most likely meant: a key, or for a flag list the value
    // with each misspelt name put right; "" for nothing.
    std::string Suggestion(const LineNote& note) const;
    // The model's friendly name when the text's model is one of the
    // library's friendly names and gives 0 channels; "" otherwise.
    std::string ZeroChannelName() const;
    // "the model "KD4066" is one of this library's friendly names, ..."
    std::string ZeroChannelSentence() const;
    // "'kestrova params --name KD4066' gives its family KD41x8 1 camera".
    std::string ZeroChannelFamily() const;
    // A short form for the record's own output, of a refused value.
    std::string ShortReason(const LineNote& note) const;
    // "Location[1]": the field element that the line wrote; "" for none.
    std::string FieldLabel(const LineNote& note) const;
    void AppendFieldLabel(std::string& out, const LineNote& note) const;

    [[nodiscard]] std::string_view Line(const LineNote& n) const {
        return Part(text_, n.offset, n.length);
    }
    [[nodiscard]] std::string_view Key(const LineNote& n) const {
        return Part(Line(n), n.key_at, n.key_length);
    }
    [[nodiscard]] std::string_view Value(const LineNote& n) const {
        return Part(Line(n), n.value_at, n.value_length);
    }

  private:
    std::string_view ModelAfter(const LineNote& note) const;
    std::string Channels(const LineNote& note, std::string_view model) const;
    std::string FlagNames(const LineNote& note) const;
    std::string Decides(const LineNote& note) const;
    std::string BuildMessage(const LineNote& note);
    // The sentence of a value taken into its field as it stands, or cut
    // (a text, a number, a version); false, with nothing written, for a
    // flag list's, whose sentence BuildMessage writes.
    bool AppendValueMessage(std::string& out, const LineNote& note) const;
    std::string TakenMessage(const LineNote& note) const;
    std::string RefusedMessage(const LineNote& note) const;
    std::string SkippedMessage(const LineNote& note);
    std::string IgnoredMessage(const LineNote& note) const;
    std::string Stays(const LineNote& note) const;

    std::string_view text_;
    const ParseWatch& watch_;
    const SysInfo& record_;
    bool said_no_model_line_ = false;
    bool said_no_channels_ = false;
    // The nearest key of the last unknown key asked about, at its offset.
    mutable std::string nearest_;
    mutable uint32_t nearest_offset_ = 0;
    mutable bool nearest_known_ = false;
};

}  // namespace kestrova::explain
