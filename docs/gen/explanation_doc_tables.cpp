// SPDX-License-Identifier: MIT
// Writes the tables of docs/explanation.md from the explanation engine
// itself: the schema version, the record's members from the record's field
// table, the reason codes of a parse's lines and warnings with their
// outcomes and meanings, and the reason codes of a mapping. Between each
// pair of markers
//
//   <!-- generated: NAME -->  ...  <!-- end generated: NAME -->
//
// the document holds exactly what this program writes for NAME.
//
//   explanation_doc_tables DOC           rewrites DOC's tables where they differ
//   explanation_doc_tables --check DOC   exit status 1 when any table is stale
#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "doc_sections.hpp"
#include "map_explainer.hpp"
#include "parse_explain.hpp"
#include "record_fields.hpp"
#include "schema.hpp"

namespace {

using kestrova::docgen::Code;

using namespace kestrova;
using namespace kestrova::explain;

constexpr const char* kRegenerate = "cmake --build " KESTROVA_BUILD_DIR " --target explanation-doc";

std::string SchemaVersion() {
    return "The documents described here have `\"schema_version\": " +
           std::to_string(kSchemaVersion) + "`.\n";
}

// Each field's member: its form, and for a field of several elements the
// array of the elements that a line reached.
std::string RecordMembers() {
    std::ostringstream out;
    out << "| Member | Value | Elements |\n|---|---|---|\n";
    for (const RecordField& f : kSysInfoFields) {
        if (f.kind == FieldKind::Reserved) continue;
        std::string value;
        switch (f.kind) {
            case FieldKind::Text:
                value = "`value`: a string, the field's bytes up to its NUL";
                break;
            case FieldKind::Version:
                value = "`value`: the number; `major` and `minor` when a line set it";
                break;
            case FieldKind::VideoCodecMask:
            case FieldKind::AudioCodecMask:
            case FieldKind::StreamingProtocolMask:
                value = "`value`: the bits; `names`: the flag names of the bits set";
                break;
            default:
                value = "`value`: the number";
                break;
        }
        std::string elements = "one object";
        if (f.slots > 1) {
            elements =
                "an array of the objects of the elements that a line reached, each with "
                "`channel` (0 to " +
                std::to_string(f.count - 1) + ") and `preset` (0 to " +
                std::to_string(f.slots - 1) + ")";
        } else if (f.count > 1) {
            elements =
                "an array of the objects of the elements that a line reached, each with "
                "`channel` (0 to " +
                std::to_string(f.count - 1) + ")";
        }
        out << "| " << Code(f.name) << " | " << value << " | " << elements << " |\n";
        if (f.name == "Model") {
            out << "| `ChannelCount` | a number: the channels that the Model line gives the "
                   "device (not a field of the record) | a number, not an object |\n";
        }
    }
    return out.str();
}

// The outcome of a line of each reason, or the warning it is.
std::string OutcomeOf(Reason r) {
    if (r <= Reason::NumberClamped) return "taken";
    if (r <= Reason::FlagSeparator) return "refused";
    if (r <= Reason::MultiChannelForm) return "skipped";
    if (r == Reason::UnknownKey) return "ignored";
    return "a warning";
}

std::string Reasons() {
    std::ostringstream out;
    out << "| Code | Outcome | Meaning |\n|---|---|---|\n";
    for (const ReasonRow& row : kestrova::explain::Reasons()) {
        // The meaning as 'kestrova help reasons' gives it, its outcome first.
        const std::string meaning = ReasonMeaning(row.reason);
        out << "| " << Code(row.code) << " | " << OutcomeOf(row.reason) << " | " << meaning
            << " |\n";
    }
    return out.str();
}

std::string MapReasonsTable() {
    std::ostringstream out;
    out << "| Code | Meaning |\n|---|---|\n";
    for (const MapReasonRow& row : MapReasons()) {
        out << "| " << Code(row.code) << " | " << row.meaning << " |\n";
    }
    return out.str();
}

std::vector<kestrova::docgen::Section> Sections() {
    return {
        {"schema-version", SchemaVersion()},
        {"record-members", RecordMembers()},
        {"reasons", Reasons()},
        {"map-reasons", MapReasonsTable()},
    };
}

}  // namespace

int main(int argc, char** argv) {
    return kestrova::docgen::RunSections(argc, argv, "explanation_doc_tables", "the engine's",
                                         kRegenerate, Sections);
}
