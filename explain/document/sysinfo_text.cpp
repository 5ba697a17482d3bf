// SPDX-License-Identifier: MIT
#include "sysinfo_text.hpp"

#include <array>
#include <charconv>
#include <cstring>

#include "escape.hpp"
#include "field_reader.hpp"
#include "flag_names.hpp"
#include "key_words.hpp"
#include "part.hpp"

namespace kestrova::explain {
namespace {

constexpr size_t kLabelWidth = 23;
// Longer lines are shown cut, with their length.
constexpr size_t kShownLineLength = 72;

void AppendNumber(std::string& out, uint32_t n) {
    char digits[10];
    out.append(digits,
               static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits));
}

// Whether a line of the explanation is short and shown as it stands.
constexpr size_t kPlainLine = 24;
bool IsPlain(std::string_view line) {
    if (line.size() > kPlainLine) return false;
    for (const char c : line) {
        if (c < 0x20 || c > 0x7E || c == '\\') return false;
    }
    return true;
}

// "\n  skipped: ", what stands between a line and its message: the
// outcome's name, put together once for each outcome.
std::string_view OutcomeLead(Outcome o) {
    constexpr size_t kOutcomes = static_cast<size_t>(Outcome::Ignored) + 1;
    static const std::array<std::string, kOutcomes> leads = [] {
        std::array<std::string, kOutcomes> all;
        for (size_t i = 0; i < all.size(); ++i) {
            all[i] = std::string("\n  ") + OutcomeName(static_cast<Outcome>(i)) + ": ";
        }
        return all;
    }();
    return leads[static_cast<size_t>(o)];
}

void Label(std::string& out, std::string_view label) {
    AppendColumn(out, label, kLabelWidth);
}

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
        // Quoted, so that a value cannot pass for a state: HostName's text
        // "(empty) (default)" is not an unset field's "" (default).
        AppendQuoted(out, FieldText(r, f, element));
        return;
    }
    const int32_t v = FieldNumber(r, f, element);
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
            // Set, but not as the line has it.
            if (IsAltered(n.line)) {
                out +=
                    " (line " + std::to_string(n.line.number) + ": " + e.ShortReason(n.line) + ')';
            }
            break;
    }
}

void AppendShownLine(std::string& out, std::string_view line) {
    out += '"';
    AppendPrintable(out, Part(line, 0, kShownLineLength));
    out += '"';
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
            AppendValueText(out, r, f, static_cast<size_t>(first_default), false);
            out += " (default)\n";
        }
        if (f.name == "Model") {
            Label(out, "ChannelCount");
            out += std::to_string(w.channel_count());
            if (w.model_lines() == 0) {
                out += w.model_behind_mark() ? " (no Model line: a byte-order mark hides line 1's)"
                                             : " (no Model line)";
            } else if (const std::string zero = e.ZeroChannelName(); !zero.empty()) {
                out += " (" + zero + " is read with no channels";
                if (const std::string family = e.ZeroChannelFamily(); !family.empty()) {
                    out += ", although " + family;
                }
                out += ')';
            }
            out += '\n';
        }
    }
}

void TextLineWriter::Line(const LineNote& n) {
    const std::string_view line = e_.Line(n);
    const std::string_view fixed = e_.FixedMessage(n);
    if (!fixed.empty() && IsPlain(line)) {
        // Fast path: a short plain line with a sentence of its
        // reason's own, the entry of most of a long text's lines,
        // put together in a block of the writer's, which passes on
        // whole blocks: most of a long text's time goes to these few
        // words a line. scripts/dev/bench-tool.sh's target of parse
        // --explain within 3 times the plain parse needs it (2.4 times
        // with it), and the kept digits of DecimalText (with
        // std::to_chars in their place, 3.0 times).
        //   On entry: line has at most kPlainLine bytes, all printable
        //     ASCII but the backslash, which the display shows as
        //     they stand; fixed is the line's message.
        //   On return: the entry, as the plain road below writes it,
        //     follows what the block held.
        //   Held equal to it by parse_tool_test, its case "fast entries".
        // What follows the line is the same from line to line of one
        // reason: put together when the message changes.
        if (fixed.data() != tail_of_ || n.outcome != tail_outcome_) {
            tail_.assign(1, '"').append(OutcomeLead(n.outcome)).append(fixed) += '\n';
            tail_of_ = fixed.data();
            tail_outcome_ = n.outcome;
        }
        if (kBlock - used_ < kLongestFastEntry) Pass();
        char* p = block_.data() + used_;
        std::memcpy(p, "line ", 5);
        p = number_.Write(n.number, p + 5);
        std::memcpy(p, " (byte ", 7);
        p = offset_.Write(n.offset, p + 7);
        std::memcpy(p, "): \"", 4);
        p += 4;
        std::memcpy(p, line.data(), line.size());
        p += line.size();
        std::memcpy(p, tail_.data(), tail_.size());
        p += tail_.size();
        used_ = static_cast<size_t>(p - block_.data());
        return;
    }
    Pass();
    std::string& out = sink_.text();
    out += "line ";
    AppendNumber(out, n.number);
    out += " (byte ";
    AppendNumber(out, n.offset);
    out += "): ";
    AppendShownLine(out, line);
    out += OutcomeLead(n.outcome);
    e_.AppendMessage(out, n);
    out += '\n';
    sink_.Pending();
}

void DecimalText::Rewrite(uint32_t n) {
    std::memset(digits_, '0', kSize);
    start_ = kSize;
    do {
        digits_[--start_] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
}

void TextLineWriter::Pass() {
    if (used_ == 0) return;
    sink_.Write(std::string_view(block_.data(), used_));
    used_ = 0;
}

void AppendExplanationSummary(std::string& out, const ParseWatch& w, Explainer& e) {
    out += Counted(w.lines(), "line", "lines") + ": " + std::to_string(w.count(Outcome::Taken)) +
           " taken";
    if (w.altered() != 0) out += " (" + std::to_string(w.altered()) + " not as sent)";
    out += ", " + std::to_string(w.count(Outcome::Skipped)) + " skipped, " +
           std::to_string(w.count(Outcome::Refused)) + " refused, " +
           std::to_string(w.count(Outcome::Ignored)) + " ignored; empty lines are not counted\n";
    const std::string zero = e.ZeroChannelName();
    if (!zero.empty() && w.no_channel_lines() != 0) {
        // "4, 6 and 9", or with more than are named "4, 6, ... and 12 more".
        const uint32_t all = w.no_channel_lines();
        const size_t named = all < ParseWatch::kNamedLines ? all : ParseWatch::kNamedLines;
        std::string list;
        for (size_t i = 0; i < named; ++i) {
            if (i != 0) list += i + 1 == named && all == named ? " and " : ", ";
            list += std::to_string(w.first_no_channel_lines()[i]);
        }
        if (all > named) list += " and " + std::to_string(all - named) + " more";
        out += "reading " + zero + " with no channels cost " + Counted(all, "line", "lines") +
               " (" + (all == 1 ? "line " : "lines ") + list + ")\n";
    }
    out += '\n';
}

void WriteSysInfoText(TextOut& out, SysInfoExplanation& x, bool explain) {
    if (explain) {
        TextLineWriter lines(out, x.explainer());
        x.Scan(&lines);
        lines.Pass();
        AppendExplanationSummary(out.text(), x.watch(), x.explainer());
    } else if (!x.scanned()) {
        x.Scan(nullptr);
    }
    AppendSysInfoText(out.text(), x.record(), x.watch(), x.explainer());
    out.Pending();
}

}  // namespace kestrova::explain
