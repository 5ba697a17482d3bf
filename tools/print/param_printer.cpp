// SPDX-License-Identifier: MIT
#include "param_printer.hpp"

#include <cstdint>
#include <cstring>

#include "core.hpp"
#include "escape.hpp"
#include "field_reader.hpp"
#include "flag_names.hpp"

namespace kestrova::cli {

using namespace kestrova::explain;
namespace {

// Writes a ServerParam record as labelled text lines or as JSON members. Both writers walk
// kServerParamFields, so the table sets the order and the names, and each field's kind picks how
// its value is read and shown. The family is not read from the record: the caller passes it in,
// and it goes right after the Name field. Output is appended, so what the string already holds
// stays.
constexpr size_t kLabelWidth = 19;

void Label(std::string& out, std::string_view label) {
    AppendColumn(out, label, kLabelWidth);
}

}  // namespace

void AppendParamText(std::string& out, const ServerParam& p, std::string_view family) {
    for (const RecordField& f : kServerParamFields) {
        Label(out, f.name);
        switch (f.kind) {
            case FieldKind::Text:
                AppendPrintable(out, FieldText(p, f));
                break;
            case FieldKind::Path:
                // An unset path is spelled out, so that the column is not left blank.
                if (FieldText(p, f).empty()) {
                    out += "(none)";
                } else {
                    AppendPrintable(out, FieldText(p, f));
                }
                break;
            case FieldKind::VideoCodecMask:
            case FieldKind::AudioCodecMask:
            case FieldKind::StreamingProtocolMask:
                AppendMaskText(out, FieldNumber(p, f), FlagTableOf(f.kind));
                break;
            default:
                // The other kinds are read as numbers; several elements share one line, as in "1,
                // 2, 3".
                for (size_t i = 0; i < f.elements(); ++i) {
                    if (i != 0) out += ", ";
                    out += std::to_string(FieldNumber(p, f, i));
                }
                break;
        }
        out += '\n';
        // Family hangs on the field named Name: without that row in the table it would not be
        // printed.
        if (f.name == "Name") {
            Label(out, "Family");
            AppendPrintable(out, family);
            out += '\n';
        }
    }
}

void AppendParamJsonMembers(std::string& out, const ServerParam& p, std::string_view family) {
    bool first = true;
    for (const RecordField& f : kServerParamFields) {
        // The comma goes before each member but the first, so none trails. Family below brings its
        // own comma and needs no change to the flag.
        if (!first) out += ", ";
        first = false;
        out += '"';
        out += f.name;
        out += "\": ";
        switch (f.kind) {
            case FieldKind::Text:
            case FieldKind::Path:
                AppendJson(out, FieldText(p, f));
                break;
            case FieldKind::VideoCodecMask:
            case FieldKind::AudioCodecMask:
            case FieldKind::StreamingProtocolMask:
                // The mask helper writes members only, so the braces are added here.
                out += '{';
                AppendMaskJsonMembers(out, FieldNumber(p, f), FlagTableOf(f.kind));
                out += '}';
                break;
            default:
                // A lone number stands bare, as 5, while several become an array, as [1, 2]. The
                // break leaves the switch before the bracket is written.
                if (f.elements() == 1) {
                    out += std::to_string(FieldNumber(p, f));
                    break;
                }
                out += '[';
                for (size_t i = 0; i < f.elements(); ++i) {
                    if (i != 0) out += ", ";
                    out += std::to_string(FieldNumber(p, f, i));
                }
                out += ']';
                break;
        }
        if (f.name == "Name") {
            out += ", \"Family\": ";
            AppendJson(out, family);
        }
    }
}

}  // namespace kestrova::cli
