// SPDX-License-Identifier: MIT
#include "sysinfo_printer.hpp"

#include <cstring>

#include "escape.hpp"
#include "flag_names.hpp"

namespace kestrova::cli {
namespace {

// Prints a parsed SysInfo record, and the notes a ParseWatch took while it was filled, as text or
// JSON. Values are read from the record's bytes through the field table, while the state of each
// element comes from the watch, found by the same slot number. The Explainer words the reasons and
// gives back the text of lines. The record and the watch must belong to the same parse, or values
// and line numbers will not fit together.
constexpr size_t kLabelWidth = 23;
// Longer lines are shown cut, with their length.
constexpr size_t kShownLineLength = 72;

// Byte address of an element: a field at offset 100 with elements of 4 bytes has element 3 at 112.
// The element is not checked against the field's count.
const char* ElementAt(const SysInfo& r, const RecordField& f, size_t element) {
    return reinterpret_cast<const char*>(&r) + f.offset + element * f.element_size();
}

// The length is bounded by the element's size, so a text that fills it without a closing zero is
// not read past. The view points into the record and lasts no longer than it.
std::string_view TextOf(const SysInfo& r, const RecordField& f, size_t element) {
    const char* text = ElementAt(r, f, element);
    return {text, BoundedLength(text, f.element_size())};
}

int32_t NumberOf(const SysInfo& r, const RecordField& f, size_t element) {
    int32_t v;
    // Copying the bytes avoids reading an int32_t through a char pointer, whatever the alignment.
    std::memcpy(&v, ElementAt(r, f, element), sizeof v);
    return v;
}

void Label(std::string& out, std::string_view label) {
    AppendColumn(out, label, kLabelWidth);
}

// Elements run preset by preset within a channel: with 8 slots, element 10 gets the indexes 1 and
// 2. An index is left out where the field has only one of its kind.
std::string ElementLabel(const RecordField& f, size_t element) {
    std::string label(f.name);
    if (f.count > 1) AppendIndex(label, element / f.slots);
    if (f.slots > 1) AppendIndex(label, element % f.slots);
    return label;
}

// from_line: the element holds a line's value, not its default; a version
// is then shown as major.minor.
void AppendValueText(std::string& out, const SysInfo& r, const RecordField& f, size_t element,
                     bool from_line) {
    if (f.kind == FieldKind::Text) {
        const std::string_view text = TextOf(r, f, element);
        if (text.empty()) {
            out += "(empty)";
        } else {
            AppendPrintable(out, text);
        }
        return;
    }
    const int32_t v = NumberOf(r, f, element);
    if (IsMask(f.kind)) {
        AppendMaskText(out, v, FlagTableOf(f.kind));
    } else if (f.kind == FieldKind::Version && from_line) {
        out += VersionText(v);
    } else {
        out += std::to_string(v);
    }
}

void AppendStateText(std::string& out, const FieldNote& n, Explainer& e) {
    switch (n.outcome) {
        case Outcome::None:
            out += " (default)";
            break;
        case Outcome::Refused:
            out += n.value_line == 0 ? " (default; line " : " (line ";
            out += std::to_string(n.line.number) + " refused: " + e.ShortReason(n.line);
            if (n.value_line != 0)
                out += "; the value is line " + std::to_string(n.value_line) + "'s";
            out += ')';
            break;
        default:
            break;
    }
}

// Writes members without braces, which the caller adds around them. A mask's members come from its
// helper, so it gets no "value" here.
void AppendValueJson(std::string& out, const SysInfo& r, const RecordField& f, size_t element,
                     const FieldNote& n, Explainer& e) {
    if (IsMask(f.kind)) {
        AppendMaskJsonMembers(out, NumberOf(r, f, element), FlagTableOf(f.kind));
    } else if (f.kind == FieldKind::Text) {
        out += "\"value\": ";
        AppendJson(out, TextOf(r, f, element));
    } else {
        const int32_t v = NumberOf(r, f, element);
        out += "\"value\": " + std::to_string(v);
        if (f.kind == FieldKind::Version && n.value_line != 0) {
            // The upper 16 bits are the major number and the lower 16 the minor: 65538 is 1 and 2.
            out += ", \"major\": " + std::to_string(v >> 16) +
                   ", \"minor\": " + std::to_string(v & 0xFFFF);
        }
    }
    switch (n.outcome) {
        case Outcome::None:
            out += ", \"state\": \"default\"";
            break;
        case Outcome::Refused: {
            out += ", \"state\": \"refused\", \"line\": " + std::to_string(n.line.number) +
                   ", \"reason\": \"" + ReasonCode(n.line.reason) + "\", \"message\": ";
            AppendJson(out, e.Message(n.line));
            if (n.value_line != 0) out += ", \"value_line\": " + std::to_string(n.value_line);
            break;
        }
        // SetField leaves only Taken or Refused in a note, so what remains here is a value that
        // was set.
        default:
            out += ", \"state\": \"set\", \"line\": " + std::to_string(n.line.number);
            break;
    }
}

void AppendShownLine(std::string& out, std::string_view line) {
    out += '"';
    AppendPrintable(out, line.substr(0, kShownLineLength));
    out += '"';
    // The length given is that of the whole line: one of 100 characters shows the first 72 and
    // then "... (100 characters)".
    if (line.size() > kShownLineLength) {
        out += "... (" + std::to_string(line.size()) + " characters)";
    }
}

}  // namespace

void AppendSysInfoText(std::string& out, const SysInfo& r, const ParseWatch& w, Explainer& e) {
    for (size_t i = 0; i < kSysInfoFields.size(); ++i) {
        const RecordField& f = kSysInfoFields[i];
        if (f.kind == FieldKind::Reserved) continue;
        int first_default = -1;
        bool any_shown = false;
        for (size_t element = 0; element < f.elements(); ++element) {
            const FieldNote& n = w.field(FieldSlot(i, element));
            // In a field of several elements, those that no line touched are gathered into one
            // closing row. A single element always gets a row, marked as default if need be.
            if (f.elements() > 1 && n.outcome == Outcome::None) {
                if (first_default < 0) first_default = static_cast<int>(element);
                continue;
            }
            any_shown = true;
            Label(out, ElementLabel(f, element));
            AppendValueText(out, r, f, element, n.value_line != 0);
            AppendStateText(out, n, e);
            out += '\n';
        }
        if (first_default >= 0) {
            // The elements that no line set, all of them when none was.
            Label(out, std::string(f.name) + (any_shown ? " (others)" : " (all)"));
            // The first untouched element speaks for the rest, so this row is right only while a
            // field's elements share one default.
            AppendValueText(out, r, f, static_cast<size_t>(first_default), false);
            out += " (default)\n";
        }
        // The channel count comes from the watch, not from the record's table, and is placed by
        // the field's name.
        if (f.name == "Model") {
            Label(out, "ChannelCount");
            out += std::to_string(w.channel_count());
            if (w.model_lines() == 0) {
                out += w.model_behind_mark() ? " (no Model line: a byte-order mark hides line 1's)"
                                             : " (no Model line)";
            }
            out += '\n';
        }
    }
}

void AppendSysInfoJsonMembers(std::string& out, const SysInfo& r, const ParseWatch& w,
                              Explainer& e) {
    bool first_member = true;
    for (size_t i = 0; i < kSysInfoFields.size(); ++i) {
        const RecordField& f = kSysInfoFields[i];
        if (f.kind == FieldKind::Reserved) continue;
        if (!first_member) out += ", ";
        first_member = false;
        out += '"';
        out += f.name;
        out += "\": ";
        if (f.elements() == 1) {
            out += '{';
            AppendValueJson(out, r, f, 0, w.field(FieldSlot(i, 0)), e);
            out += '}';
        } else {
            out += '[';
            bool first = true;
            for (size_t element = 0; element < f.elements(); ++element) {
                const FieldNote& n = w.field(FieldSlot(i, element));
                // Untouched elements are left out, so an array's position says nothing and each
                // object carries its channel, and its preset where there are several. A field of
                // one element is written even at its default.
                if (n.outcome == Outcome::None) continue;
                if (!first) out += ", ";
                first = false;
                out += "{\"channel\": " + std::to_string(element / f.slots) + ", ";
                if (f.slots > 1) out += "\"preset\": " + std::to_string(element % f.slots) + ", ";
                AppendValueJson(out, r, f, element, n, e);
                out += '}';
            }
            out += ']';
        }
        if (f.name == "Model") out += ", \"ChannelCount\": " + std::to_string(w.channel_count());
    }
}

void AppendExplanationText(Sink& sink, const ParseWatch& w, Explainer& e) {
    // The reference is taken once and used again after each Pending call, so Pending must leave
    // this same string in place.
    std::string& out = sink.text();
    for (const LineNote& n : w.lines()) {
        out += "line " + std::to_string(n.number) + " (byte " + std::to_string(n.offset) + "): ";
        AppendShownLine(out, e.Line(n));
        out += "\n  ";
        out += OutcomeName(n.outcome);
        out += ": ";
        out += e.Message(n);
        out += '\n';
        sink.Pending();
    }
    // Keep adds to the counts and the list together, so the four counts sum to the number of
    // lines, provided the watch was made to keep lines. Without that the list is empty while the
    // counts are not.
    out += std::to_string(w.lines().size()) + (w.lines().size() == 1 ? " line: " : " lines: ") +
           std::to_string(w.count(Outcome::Taken)) + " taken, " +
           std::to_string(w.count(Outcome::Skipped)) + " skipped, " +
           std::to_string(w.count(Outcome::Refused)) + " refused, " +
           std::to_string(w.count(Outcome::Ignored)) + " ignored; empty lines are not counted\n\n";
}

void AppendExplanationJson(Sink& sink, const ParseWatch& w, Explainer& e) {
    std::string& out = sink.text();
    out += "\"lines\": [";
    bool first = true;
    for (const LineNote& n : w.lines()) {
        if (!first) out += ", ";
        first = false;
        out += "{\"line\": " + std::to_string(n.number) +
               ", \"offset\": " + std::to_string(n.offset) + ", \"key\": ";
        // A line that was never split into key and value, such as one without an equals sign, has
        // null for its key; an empty key is a string.
        if (n.split) {
            AppendJson(out, e.Key(n));
        } else {
            out += "null";
        }
        out += ", \"outcome\": \"";
        out += OutcomeName(n.outcome);
        out += "\", \"reason\": \"";
        out += ReasonCode(n.reason);
        out += "\", \"message\": ";
        AppendJson(out, e.Message(n));
        // Only a taken line names its field, and only if the Explainer has a label for it, so
        // readers must expect the member to be absent.
        if (n.outcome == Outcome::Taken) {
            const std::string field = e.FieldLabel(n);
            if (!field.empty()) {
                out += ", \"field\": ";
                AppendJson(out, field);
            }
        }
        out += ", \"text\": ";
        AppendJson(out, e.Line(n));
        out += '}';
        sink.Pending();
    }
    out += ']';
}

}  // namespace kestrova::cli
