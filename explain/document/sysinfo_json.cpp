// SPDX-License-Identifier: MIT
#include "sysinfo_json.hpp"

#include <charconv>
#include <string>

#include "escape.hpp"
#include "field_reader.hpp"
#include "flag_names.hpp"
#include "key_words.hpp"
#include "schema.hpp"

namespace kestrova::explain {
namespace {

// Builds JSON by appending to strings, with commas and brackets placed by hand and free text
// passed through AppendJson. AppendRecordMembers walks the field table and pairs the fields with
// their notes in the ParseWatch, which tell whether a line set the value, was refused or left the
// default. These members need a finished scan, while JsonLineWriter is called during one and
// writes the line objects as it goes. WriteSysInfoJsonMembers therefore either gathers both parts
// in separate buffers from one scan or runs a second scan for the lines.
void AppendNumber(std::string& out, uint32_t n) {
    char digits[10];
    out.append(digits,
               static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits));
}

// Eleven characters hold the longest int32_t, -2147483648: a sign and ten digits. std::to_chars
// writes no terminating null, so the length comes from the pointer it returns.
void AppendSigned(std::string& out, int32_t n) {
    char digits[11];
    out.append(digits,
               static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits));
}

// Writes the inside of an object whose braces the caller writes. The value stands first, so the
// state members can begin with a comma whatever the kind of field.
void AppendValueJson(std::string& out, const SysInfo& r, const RecordField& f, size_t element,
                     const FieldNote& n, Explainer& e) {
    if (IsMask(f.kind)) {
        AppendMaskJsonMembers(out, FieldNumber(r, f, element), FlagTableOf(f.kind));
    } else if (f.kind == FieldKind::Text) {
        out += "\"value\": ";
        AppendJson(out, FieldText(r, f, element));
    } else {
        const int32_t v = FieldNumber(r, f, element);
        out += "\"value\": ";
        AppendSigned(out, v);
        // With value_line 0 no line gave the value, and a default version stays a bare number
        // without major and minor.
        if (f.kind == FieldKind::Version && n.value_line != 0) {
            out += ", \"major\": ";
            AppendSigned(out, VersionMajor(v));
            out += ", \"minor\": ";
            AppendSigned(out, VersionMinor(v));
        }
    }
    switch (n.outcome) {
        case Outcome::None:
            out += ", \"state\": \"default\"";
            break;
        case Outcome::Refused: {
            out += ", \"state\": \"refused\", \"line\": ";
            AppendNumber(out, n.line.number);
            out += ", \"reason\": \"";
            out += ReasonCode(n.line.reason);
            out += "\", \"message\": ";
            AppendJson(out, e.Message(n.line));
            if (n.value_line != 0) {
                out += ", \"value_line\": ";
                AppendNumber(out, n.value_line);
            }
            break;
        }
        default:
            out += ", \"state\": \"set\", \"line\": ";
            AppendNumber(out, n.line.number);
            // A reason is given here only where the value was set but differs from what the line
            // has.
            if (IsAltered(n.line)) {
                out += ", \"reason\": \"";
                out += ReasonCode(n.line.reason);
                out += "\", \"message\": ";
                AppendJson(out, e.Message(n.line));
            }
            break;
    }
}

// The record's members, field by field from the record's field table.
void AppendRecordMembers(std::string& out, const SysInfo& r, const ParseWatch& w, Explainer& e) {
    bool first_member = true;
    for (size_t i = 0; i < kSysInfoFields.size(); ++i) {
        const RecordField& f = kSysInfoFields[i];
        // Skipped before the comma is written, so a reserved field leaves no gap in the list. The
        // index i still counts it, as FieldSlot takes the place in the whole table.
        if (f.kind == FieldKind::Reserved) continue;
        if (!first_member) out += ", ";
        first_member = false;
        out += '"';
        out += f.name;
        out += "\": ";
        // A field of one element is an object and is written even when it holds its default. A
        // field of several is an array of the elements that some line touched, which is "[]" when
        // none was.
        if (f.elements() == 1) {
            out += '{';
            AppendValueJson(out, r, f, 0, w.field(FieldSlot(i, 0)), e);
            out += '}';
        } else {
            out += '[';
            bool first = true;
            for (size_t element = 0; element < f.elements(); ++element) {
                const FieldNote& n = w.field(FieldSlot(i, element));
                if (n.outcome == Outcome::None) continue;
                if (!first) out += ", ";
                first = false;
                out += "{\"channel\": ";
                // Elements run channel by channel, with f.slots of them to a channel: with 4
                // slots, element 6 is channel 1, preset 2. Because untouched elements are left
                // out, the place in the array does not tell the channel.
                AppendNumber(out, static_cast<uint32_t>(element / f.slots));
                out += ", ";
                if (f.slots > 1) {
                    out += "\"preset\": ";
                    AppendNumber(out, static_cast<uint32_t>(element % f.slots));
                    out += ", ";
                }
                AppendValueJson(out, r, f, element, n, e);
                out += '}';
            }
            out += ']';
        }
        // The channel count is no field of the table; it comes from the watch and is placed right
        // after the model.
        if (f.name == "Model") out += ", \"ChannelCount\": " + std::to_string(w.channel_count());
    }
}

void AppendWarnings(std::string& out, const std::vector<TextWarning>& warnings) {
    out += "\"warnings\": [";
    bool first = true;
    for (const TextWarning& t : warnings) {
        if (!first) out += ", ";
        first = false;
        out += "{\"code\": \"";
        out += ReasonCode(t.code);
        out += "\", \"message\": ";
        AppendJson(out, t.message);
        out += '}';
    }
    out += ']';
}

// Each line's object of the "lines" array, written as the key pass
// reaches the line, so that its memory does not follow the text's length.
class JsonLineWriter final : public LineListener {
  public:
    JsonLineWriter(TextOut& out, Explainer& e) : out_(out), e_(e) {}
    void Line(const LineNote& n) override;

  private:
    TextOut& out_;
    Explainer& e_;
    bool first_ = true;
    std::string scratch_;  // a message, before it is escaped
};

void JsonLineWriter::Line(const LineNote& n) {
    std::string& out = out_.text();
    if (!first_) out += ", ";
    first_ = false;
    out += "{\"line\": ";
    AppendNumber(out, n.number);
    out += ", \"offset\": ";
    AppendNumber(out, n.offset);
    out += ", \"key\": ";
    // A line that was not split has no key to show, and null keeps that apart from an empty key.
    if (n.split) {
        AppendJson(out, e_.Key(n));
    } else {
        out += "null";
    }
    out += ", \"outcome\": \"";
    out += OutcomeName(n.outcome);
    out += "\", \"reason\": \"";
    out += ReasonCodeView(n.reason);
    out += "\", \"message\": ";
    // One buffer serves line after line, so its storage can be reused; it must be cleared first
    // because AppendMessage adds to what is there.
    scratch_.clear();
    e_.AppendMessage(scratch_, n);
    AppendJson(out, scratch_);
    if (n.outcome == Outcome::Taken) {
        scratch_.clear();
        e_.AppendFieldLabel(scratch_, n);
        // A taken line can still have an empty label, and then "field" is left out.
        if (!scratch_.empty()) {
            out += ", \"field\": ";
            AppendJson(out, scratch_);
        }
    }
    if (const std::string suggestion = e_.Suggestion(n); !suggestion.empty()) {
        out += ", \"suggestion\": ";
        AppendJson(out, suggestion);
    }
    out += ", \"text\": ";
    AppendJson(out, e_.Line(n));
    out += '}';
    // Called once the object is complete, when the sink may pass its text on; out is not used
    // after this.
    out_.Pending();
}

// The members before "lines", which the record's notes need the whole
// scan for.
void AppendHeadMembers(std::string& s, SysInfoExplanation& x) {
    const ParseWatch& w = x.watch();
    s += kSchemaMember;
    s += ", ";
    AppendRecordMembers(s, x.record(), w, x.explainer());
    // The first four counts are by outcome; altered is a counter of its own, so it is not a fifth
    // share of the lines.
    s += ", \"line_counts\": {\"taken\": " + std::to_string(w.count(Outcome::Taken)) +
         ", \"skipped\": " + std::to_string(w.count(Outcome::Skipped)) +
         ", \"refused\": " + std::to_string(w.count(Outcome::Refused)) +
         ", \"ignored\": " + std::to_string(w.count(Outcome::Ignored)) +
         ", \"altered\": " + std::to_string(w.altered()) + "}, ";
    AppendWarnings(s, x.warnings());
}

}  // namespace

void WriteSysInfoJsonMembers(TextOut& out, SysInfoExplanation& x, bool lines) {
    if (lines && out.kept_whole() && !x.scanned()) {
        // Kept whole, the document may have its lines from the one scan.
        Document head;
        Document objects;
        WriteSysInfoDocumentPieces(x, head.text(), objects);
        out.text() += head.text();
        out.text() += objects.text();
        out.text() += ']';
        return;
    }
    // A stream, whose memory must not follow the text's length, has the
    // lines from a second watched scan of their own, after the record's
    // members (the same bytes as the one scan's: explain_tool_document_test).
    if (!x.scanned()) x.Scan(nullptr);
    AppendHeadMembers(out.text(), x);
    if (lines) {
        out.text() += ", \"lines\": [";
        out.Pending();
        // The second scan fills a record of its own, so x.record(), already written out above, is
        // not touched. The watch and the scan must be given the same record.
        SysInfo again{};
        ParseWatch second(x.text(), &again);
        Explainer second_explainer(x.text(), second, x.record());
        JsonLineWriter writer(out, second_explainer);
        // The listener must be in place before the scan starts, or lines would pass unheard.
        second.Tell(&writer);
        ScanSysInfo(ActiveCodePage(), x.data(), &again, second);
        out.text() += ']';
    }
    out.Pending();
}

void WriteSysInfoDocumentPieces(SysInfoExplanation& x, std::string& head, TextOut& lines) {
    JsonLineWriter writer(lines, x.explainer());
    // The scan comes first because the head needs its final counts and notes. The line objects it
    // produces meanwhile go to lines, so head can still stand before them.
    x.Scan(&writer);
    head += '{';
    AppendHeadMembers(head, x);
    head += ", \"lines\": [";
}

}  // namespace kestrova::explain
