// SPDX-License-Identifier: MIT
#include "map_document.hpp"

#include "core.hpp"
#include "escape.hpp"
#include "map_explainer.hpp"
#include "parse_explain.hpp"
#include "schema.hpp"

namespace kestrova::explain {
namespace {

// A null name becomes the bare word null, without quotes, so a reader can tell an absent family
// from one that is named.
void AppendNameOrNull(std::string& out, const char* name) {
    if (name == nullptr) {
        out += "null";
    } else {
        AppendJson(out, name);
    }
}

// The members of the decision: "reason", "family", for a string that is
// not supported "suggestion", and the long code that begins it.
void AppendDecisionJson(std::string& out, const MapExplanation& e, bool supported) {
    // The leading comma needs a member already in out. The code goes between hand-written quotes
    // unescaped, so it must hold no character that JSON escapes.
    out += ", \"reason\": \"";
    out += MapReasonCode(e.reason);
    out += "\", \"family\": ";
    AppendNameOrNull(out, e.family);
    // A supported string has no "suggestion" member at all; an unsupported one always has it, as
    // null when there is nothing to suggest.
    if (!supported) {
        out += ", \"suggestion\": ";
        if (e.suggestion.empty()) {
            out += "null";
        } else {
            AppendJson(out, e.suggestion);
        }
    }
    if (e.long_code != nullptr) {
        out += ", \"long_code\": {\"code\": ";
        AppendJson(out, e.long_code->LongPrefix);
        out += ", \"stands_for\": ";
        AppendJson(out, e.long_code->ShortModel);
        out += '}';
    }
}

}  // namespace

void AppendIdWarningsJson(std::string& out, std::string_view warning) {
    if (warning.empty()) return;
    out += ", \"warnings\": [{\"code\": \"";
    out += ReasonCode(Reason::NulByte);
    out += "\", \"message\": ";
    AppendJson(out, warning);
    out += "}]";
}

void AppendMapJsonMembers(std::string& out, const char* id, bool explain,
                          std::string_view warning) {
    char name[KESTROVA_FRIENDLY_NAME_SIZE] = {};
    // The mapping's own status decides support, while ExplainMapping supplies the reason and
    // family; both must be given the same id or the document contradicts itself.
    const bool supported = MapFriendlyName(ActiveCodePage(), id, name).status == KESTROVA_STATUS_OK;
    const MapExplanation e = ExplainMapping(id, explain);
    out += kSchemaMember;
    out += supported ? ", \"supported\": true, \"FriendlyName\": " : ", \"supported\": false";
    // The length is bounded by the buffer, so the read stays inside name even if no NUL stands in
    // it.
    if (supported) AppendJson(out, std::string_view(name, BoundedLength(name, sizeof name)));
    AppendDecisionJson(out, e, supported);
    AppendIdWarningsJson(out, warning);
    if (explain) {
        out += ", \"explanation\": [";
        bool first = true;
        for (const std::string& s : e.sentences) {
            if (!first) out += ", ";
            first = false;
            AppendJson(out, s);
        }
        out += ']';
    }
}

// The warning is empty because id is a C string, which shows no byte past its NUL.
void AppendMapDocument(std::string& out, const char* id) {
    out += '{';
    AppendMapJsonMembers(out, id, true, {});
    out += '}';
}

}  // namespace kestrova::explain
