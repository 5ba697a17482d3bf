// SPDX-License-Identifier: MIT
// Why an identification string is or is not supported, in the device's
// terms, from the decision of the same mapping code the export runs; for
// a string that is not, the nearest form that is.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core.hpp"

namespace kestrova::explain {

// What decided the mapping of an identification string.
enum class MapReason {
    FriendlyName,      // supported: it begins with a friendly name
    LongCode,          // supported: it begins with a long code
    Blanks,            // not: supported without the blanks around it
    LetterCase,        // not: supported in upper case (its friendly name in its own case)
    BlanksAndCase,     // not: supported without the blanks and in upper case (likewise)
    LongCodeTooShort,  // not: a long code without enough characters after it
    TooShort,          // not: shorter than a friendly name and its characters
    NoFriendlyName,    // not: no friendly name and no long code begins it
};

// A reason's stable code and what it means, as map --json and the man
// page name them.
struct MapReasonRow {
    MapReason reason;
    const char* code;
    const char* meaning;
};
std::span<const MapReasonRow> MapReasons();
const char* MapReasonCode(MapReason reason);

struct MapExplanation {
    MapReason reason = MapReason::NoFriendlyName;
    // The sentences, in order; empty unless they were asked for.
    std::vector<std::string> sentences;
    // For a string that is not supported, the nearest one that is, or "".
    std::string suggestion;
    // The family of the friendly name it maps to (or the suggestion maps
    // to, or that begins it), or null.
    const char* family = nullptr;
    // The long code that begins it, or null.
    const ModelPrefix* long_code = nullptr;
};

// The decision on id and, when sentences is true, its sentences.
MapExplanation ExplainMapping(const char* id, bool sentences);

// For a friendly name that the parameter lookup does not know, the hint
// that map gives an identification string: "did you mean "QN5463"? in
// upper case (friendly names are case-sensitive)", or without the blanks
// around it; "" when neither form is known.
std::string FriendlyNameHint(const char* name);

}  // namespace kestrova::explain
