// SPDX-License-Identifier: MIT
// The model tables read through the exports, as model_tables_view.hpp says.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "kestrova.h"
#include "model_lookups.hpp"
#include "model_tables.hpp"
#include "model_tables_view.hpp"
#include "record_fields.hpp"
#include "text_helpers.hpp"

namespace kestrova_docs {

// Exit code 2 keeps a failure to do the work apart from the 1 that Check returns for a difference.
// Callers rely on this not returning and go on without a check of their own.
[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "model_tables_report: %s\n", message.c_str());
    std::exit(2);
}

// Gives printable ASCII as it is, puts a backslash before quotes and backslashes, and writes other
// bytes as hex: a newline becomes \x0A. The output thus stays on one line, whatever the text
// holds.
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char character : text) {
        // Where char is signed, a byte such as 0xE9 would be negative and print with extra leading
        // digits; the cast keeps it within 0 to 255.
        const auto byte = static_cast<unsigned char>(character);
        if (character == '"' || character == '\\') {
            out += '\\';
            out += character;
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += character;
        } else {
            // The escape takes four characters and a terminator, which fits in 8 bytes.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        }
    }
    return out + "\"";
}

std::string Code(const std::string& text) {
    return "`" + text + "`";
}

namespace {

// The requests of the support matrix, named as a support engineer knows
// them, by the field of their path.
struct RequestLabel {
    // Must equal the field's name in kServerParamFields, since RequestPaths joins the two tables
    // by it.
    std::string_view field;
    const char* label;
};

constexpr RequestLabel kRequestLabels[] = {
    {"VideoPath", "video"},
    {"DownstreamPath", "downstream"},
    {"UpstreamPath", "upstream"},
    {"QuadPath", "quad view"},
    {"CameraControlPath", "camera control"},
    {"RecallPath", "recall"},
    {"PresetPath", "preset"},
    {"GetDIPath", "digital inputs"},
    {"SetDOPath", "digital outputs"},
    {"SendDataPath", "send data"},
};

// Name is left out because it holds the friendly name asked for and so differs within one family.
// The comparison starts right after it, which relies on Name being the first field.
bool SameRecordButName(const ServerParam& left, const ServerParam& right) {
    constexpr size_t kAfterName = sizeof left.Name;
    return std::memcmp(reinterpret_cast<const char*>(&left) + kAfterName,
                       reinterpret_cast<const char*>(&right) + kAfterName,
                       sizeof left - kAfterName) == 0;
}

}  // namespace

// Walks the library's field table and reads each path through its offset and size, so the paths
// come in table order and no field is named twice in code.
std::vector<RequestPath> RequestPaths(const ServerParam& record) {
    std::vector<RequestPath> paths;
    const auto* bytes = reinterpret_cast<const char*>(&record);
    for (const kestrova::RecordField& field : kestrova::kServerParamFields) {
        if (field.kind != kestrova::FieldKind::Path) continue;
        const char* label = nullptr;
        for (const RequestLabel& request : kRequestLabels) {
            if (request.field == field.name) label = request.label;
        }
        // A path field added to the library stops the program here until kRequestLabels has a row
        // for it, rather than going missing from the output.
        if (label == nullptr) Fail("the request path " + std::string(field.name) + " has no name");
        const char* path = bytes + field.offset;
        // strnlen bounds the read to the field, so a path that fills it without a terminator is
        // still read correctly.
        paths.push_back({field.name, label, std::string(path, strnlen(path, field.size))});
    }
    return paths;
}

// Asks the library's internal lookup, because the exported record carries the friendly name and
// not the family's. The record it fills is thrown away.
ReachedFamily FamilyReachedBy(const char* name) {
    ServerParam scratch{};
    const kestrova::ParamDecision decision =
        kestrova::FindParamByFriendlyName(kestrova::ActiveCodePage(), name, &scratch);
    // The row numbers are used only after a successful status; a name that is not found gives an
    // empty result.
    if (decision.status != KESTROVA_STATUS_OK) return {};
    return {kestrova::FriendlyNameTable[static_cast<size_t>(decision.friendly_row)].FamilyName,
            decision.family_row};
}

// Collects the names, records and prefixes and checks that they agree with each other. The first
// contradiction ends the program, so no output is made from inconsistent tables.
ModelTables ReadModelTables() {
    ModelTables tables;
    char** list = nullptr;
    int32_t count = 0;
    if (Kestrova_EnumerateSupportingMode(&list, &count) != KESTROVA_STATUS_OK) {
        Fail("the friendly-name list could not be made");
    }
    for (int32_t slot = 0; slot < count; ++slot) {
        // Copied, because the collected tables outlive the list, which is freed after the loop.
        const std::string name = list[slot];
        ServerParam record{};
        if (Kestrova_GetParamForServerByFriendlyName(name.c_str(), &record) != KESTROVA_STATUS_OK) {
            Fail("the listed name " + Quoted(name) + " reaches no family");
        }
        // The lookup must hand back the very name asked for; SameRecordButName depends on Name
        // being the only part that varies within a family.
        if (FieldText(record.Name) != name) {
            Fail("the record of " + Quoted(name) + " is named " + Quoted(FieldText(record.Name)));
        }
        const ReachedFamily reached = FamilyReachedBy(name.c_str());
        const std::string& family = reached.name;
        tables.friendly_names.push_back({name, family});

        // Searched anew for each name, since push_back may move the families and would leave a
        // pointer from an earlier round dangling.
        Family* known = nullptr;
        for (Family& candidate : tables.families) {
            if (candidate.name == family) known = &candidate;
        }
        if (known == nullptr) {
            tables.families.push_back({family, reached.row, record, {}});
            known = &tables.families.back();
        } else if (!SameRecordButName(known->record, record)) {
            Fail("the names of family " + family + " give different records");
        }
        // A name listed twice keeps both slots in tables.friendly_names but appears once under its
        // family.
        if (std::find(known->friendly_names.begin(), known->friendly_names.end(), name) ==
            known->friendly_names.end()) {
            known->friendly_names.push_back(name);
        }
    }
    Kestrova_FreeFriendlyNameList(&list);
    // Families were gathered in the order the friendly names first reached them; sorting by row
    // restores the order of the family table.
    std::sort(tables.families.begin(), tables.families.end(),
              [](const Family& left, const Family& right) { return left.row < right.row; });

    // A long prefix is seen through the mapping of a string that begins
    // with it; the rows themselves come from the table.
    for (const kestrova::ModelPrefix& row : kestrova::ModelPrefixTable) {
        // The added tail shows that the mapping replaces only the prefix and keeps what follows:
        // the result must be the short model code with the same "ABCDE" behind it.
        const std::string id = std::string(row.LongPrefix) + "ABCDE";
        char mapped[KESTROVA_FRIENDLY_NAME_SIZE];
        if (Kestrova_GetMappingFriendlyName(id.c_str(), mapped) != KESTROVA_STATUS_OK ||
            std::string(mapped) != std::string(row.ShortModel) + "ABCDE") {
            Fail("the long prefix " + Quoted(row.LongPrefix) + " does not map to its model code");
        }
        tables.prefixes.push_back({row.LongPrefix, row.ShortModel});
    }
    return tables;
}

// Code marks up a mapped name only, so the plain words "not supported" cannot be mistaken for one.
std::string MappingOf(const std::string& id) {
    char mapped[KESTROVA_FRIENDLY_NAME_SIZE];
    if (Kestrova_GetMappingFriendlyName(id.c_str(), mapped) != KESTROVA_STATUS_OK) {
        return "not supported";
    }
    return Code(mapped);
}

// Takes two steps, from the identification string to its friendly name and from that to the
// family. An empty result means that one of them found nothing.
std::string FamilyOfId(const std::string& id) {
    char mapped[KESTROVA_FRIENDLY_NAME_SIZE];
    if (Kestrova_GetMappingFriendlyName(id.c_str(), mapped) != KESTROVA_STATUS_OK) return "";
    return FamilyReachedBy(mapped).name;
}

}  // namespace kestrova_docs
