// SPDX-License-Identifier: MIT
#include "map_explainer.hpp"

#include <cstring>

#include "core.hpp"
#include "escape.hpp"
#include "letters.hpp"

namespace kestrova::cli {
namespace {

// Builds the sentences that tell why an identification string maps to a friendly name or does not.
// ExplainMapping runs MapFriendlyName: on success it names the table row that matched and looks up
// the family by the resulting name, and on failure it leaves the reason to Suggest. Suggest adds
// exactly one sentence, from the first case that fits: a corrected spelling that maps, a long code
// with too little after it, a string that is too short, or no known beginning at all.
std::string Characters(size_t n) {
    return std::to_string(n) + (n == 1 ? " character" : " characters");
}

// The friendly name id maps to, or "" when it is not supported.
std::string MappedName(const std::string& id) {
    char name[KESTROVA_FRIENDLY_NAME_SIZE] = {};
    if (MapFriendlyName(ActiveCodePage(), id.c_str(), name).status != KESTROVA_STATUS_OK) return {};
    return name;
}

// A string that is not supported as it stands: the nearest one that is,
// without the blanks around it or in upper case, and what an
// identification string looks like when it is too short.
void Suggest(const char* id, std::vector<std::string>& out) {
    const std::string_view s(id);
    const std::string trimmed(TrimBlanks(s));
    const std::string upper = UpperCase(s);
    const std::string both = UpperCase(trimmed);
    struct Candidate {
        const std::string* text;
        const char* how;
    };
    // The order decides the advice: the single changes come before the combined one, so a string
    // that needs only trimming is not told to change its case as well. For " qn1 " the candidates
    // are "qn1", " QN1 " and "QN1".
    const Candidate candidates[] = {
        {&trimmed, "without the blanks around it"},
        {&upper, "in upper case (identification strings are case-sensitive)"},
        {&both,
         "without the blanks around it and in upper case (identification strings are "
         "case-sensitive)"},
    };
    for (const Candidate& c : candidates) {
        // A candidate equal to the input is the string that has already failed, so there is
        // nothing to suggest.
        if (*c.text == s) continue;
        const std::string name = MappedName(*c.text);
        if (name.empty()) continue;
        out.push_back("did you mean " + Quoted(*c.text) + "? " + c.how + ", it maps to " +
                      Quoted(name));
        return;
    }
    const size_t length = s.size();
    // The plain scan of the prefixes, which reads a string of any length.
    const int code = FindPrefixRow(ActiveCodePage(), id, /*bytewise=*/false);
    // Only a string that is too short for its long code stops here; one that is long enough goes
    // on to the cases below.
    if (code != kNoRow && length < kPrefixedIdMinLength) {
        const ModelPrefix& p = ModelPrefixTable[static_cast<size_t>(code)];
        out.push_back(
            "it begins with the long code " + Quoted(p.LongPrefix) + " (the model " + p.ShortModel +
            "), which is followed by the device's " + std::to_string(kPrefixTailLength) +
            " characters: at least " + Characters(kPrefixedIdMinLength) + " in all, such as " +
            Quoted(std::string(p.LongPrefix) + "-0001") + "; this one has " + Characters(length));
        return;
    }
    const int friendly = FindFriendlyRow(ActiveCodePage(), id);
    if (length < kMappedNameLength) {
        std::string say = "an identification string has at least " + Characters(kMappedNameLength) +
                          ": a friendly name and the device's own characters after it";
        if (friendly != kNoRow) {
            const char* name = FriendlyNameTable[static_cast<size_t>(friendly)].FriendlyName;
            std::string example(name);
            // The size test keeps the subtraction from wrapping around. The filler tops the name
            // up to exactly kMappedNameLength: a name four characters short gains "-012". It has
            // eleven characters to give, and substr stops at its end.
            if (example.size() < kMappedNameLength) {
                example +=
                    std::string_view("-0123456789").substr(0, kMappedNameLength - example.size());
            }
            say += ", such as " + Quoted(example) + "; " + Quoted(name) +
                   " alone is a friendly name, which 'kestrova params --name' looks up";
        } else {
            say += ", such as \"QN5463-0123\"; this one has " + Characters(length);
        }
        out.push_back(say);
        return;
    }
    out.push_back(
        "no friendly name and no long code begins it; 'kestrova models' lists the "
        "friendly names, and an identification string begins with one of them");
}

}  // namespace

std::vector<std::string> ExplainMapping(const char* id) {
    std::vector<std::string> out;
    const size_t length = std::strlen(id);
    out.push_back("identification string " + Quoted(id) + ", " + Characters(length));
    char name[KESTROVA_FRIENDLY_NAME_SIZE] = {};
    const MapDecision d = MapFriendlyName(ActiveCodePage(), id, name);
    if (d.status != KESTROVA_STATUS_OK) {
        Suggest(id, out);
        // Suggest has just appended its sentence, so back() is that one. If a path through Suggest
        // added nothing, the words would land on the opening sentence instead.
        out.back().insert(0, "not supported; ");
        return out;
    }
    if (d.prefix_row != kNoRow) {
        const ModelPrefix& p = ModelPrefixTable[static_cast<size_t>(d.prefix_row)];
        out.push_back("it begins with the long code " + Quoted(p.LongPrefix) +
                      ", which stands for the model " + p.ShortModel + ": the friendly name is " +
                      p.ShortModel + " and the " + std::to_string(kPrefixTailLength) +
                      " characters after the code");
    } else {
        // With a status of OK and no prefix row, the match is a friendly name, so friendly_row is
        // used as an index without a further test.
        const FriendlyNameRow& r = FriendlyNameTable[static_cast<size_t>(d.friendly_row)];
        out.push_back("it begins with the friendly name " + Quoted(r.FriendlyName) +
                      ": its first " + Characters(kMappedNameLength) + " are its friendly name");
    }
    // The parameters themselves are not wanted here, only the row that holds the family. When the
    // lookup fails, the sentence just leaves the family out.
    ServerParam scratch;
    const ParamDecision p = FindParamByFriendlyName(ActiveCodePage(), name, &scratch);
    std::string mapped = "friendly name " + Quoted(name);
    if (p.status == KESTROVA_STATUS_OK) {
        mapped += ", of the family ";
        mapped += FriendlyNameTable[static_cast<size_t>(p.friendly_row)].FamilyName;
    }
    out.push_back(mapped);
    return out;
}

}  // namespace kestrova::cli
