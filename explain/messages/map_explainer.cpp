// SPDX-License-Identifier: MIT
#include "map_explainer.hpp"

#include <cstring>

#include "core.hpp"
#include "escape.hpp"
#include "key_words.hpp"
#include "letters.hpp"
#include "part.hpp"

namespace kestrova::explain {
namespace {

std::string Characters(size_t n) {
    return Counted(n, "character", "characters");
}

// The friendly name id maps to, or "" when it is not supported.
std::string MappedName(const std::string& id) {
    char name[KESTROVA_FRIENDLY_NAME_SIZE] = {};
    if (MapFriendlyName(ActiveCodePage(), id.c_str(), name).status != KESTROVA_STATUS_OK) return {};
    return name;
}

// The family of a friendly name that the parameter lookup reaches, or null.
const char* FamilyOfName(const char* name) {
    ServerParam scratch;
    const ParamDecision p = FindParamByFriendlyName(ActiveCodePage(), name, &scratch);
    if (p.status != KESTROVA_STATUS_OK) return nullptr;
    return FriendlyNameTable[static_cast<size_t>(p.friendly_row)].FamilyName;
}

// A near miss: a string whose first characters are a friendly name or a
// long code misspelt, within the edits that a key's suggestion may stand
// from its key (EditsAllowed).
struct NearMiss {
    std::string suggestion;  // the string with those characters put right
    std::string_view typed;  // the characters put right
    const char* name;        // the friendly name or long code they stand for
    bool long_code;
    size_t edits;
};

// The nearest supported string that puts the first characters of s right.
// Of two as near, the one whose characters put right end where no letter
// or digit follows (QN546-0123 is QN5463-0123, QN816X-AB is QN8163-AB),
// then the one that keeps more of what was typed. False for none.
bool NearestSupported(std::string_view s, NearMiss& best) {
    bool found = false;
    size_t best_rank = 0;
    const auto rank = [&s](size_t edits, size_t typed) {
        const bool boundary = typed == s.size() || !IsLetterOrDigit(s[typed]);
        return (edits * 2 + (boundary ? 0 : 1)) * (s.size() + 1) + typed;
    };
    const auto consider = [&](const char* name, bool long_code) {
        const std::string_view n(name);
        const size_t allowed = EditsAllowed(n);
        const size_t shortest = n.size() > allowed ? n.size() - allowed : 1;
        for (size_t typed = shortest; typed <= n.size() + allowed && typed <= s.size(); ++typed) {
            const size_t edits = EditsBetween(Part(s, 0, typed), n, allowed);
            if (edits == 0 || edits > allowed || (found && rank(edits, typed) >= best_rank))
                continue;
            std::string suggestion(n);
            suggestion += Part(s, typed);
            if (MappedName(suggestion).empty()) continue;
            best = {std::move(suggestion), Part(s, 0, typed), name, long_code, edits};
            best_rank = rank(edits, typed);
            found = true;
        }
    };
    for (const FriendlyNameRow& r : FriendlyNameTable) consider(r.FriendlyName, false);
    for (const ModelPrefix& p : ModelPrefixTable) consider(p.LongPrefix, true);
    return found;
}

// The row of the first friendly name that begins s, its letter case set
// aside, as the lookup takes the first name that begins a string; kNoRow
// when none does.
int FriendlyRowIgnoringCase(std::string_view s) {
    for (size_t i = 0; i < std::size(FriendlyNameTable); ++i) {
        const std::string_view n(FriendlyNameTable[i].FriendlyName);
        if (s.size() >= n.size() && SameIgnoringCase(Part(s, 0, n.size()), n))
            return static_cast<int>(i);
    }
    return kNoRow;
}

// s in upper case with the first friendly name that begins it, its letter
// case set aside, in that name's own letter case ("kd21x8-besk" is
// "KD21x8-BESK"), as the lookup takes the first name that begins a string;
// "" when no friendly name begins it so. A long code has no lower-case
// letter, so upper case alone puts it right.
std::string InNamesCase(std::string_view s) {
    const int row = FriendlyRowIgnoringCase(s);
    if (row == kNoRow) return {};
    const std::string_view n(FriendlyNameTable[static_cast<size_t>(row)].FriendlyName);
    return std::string(n) + UpperCase(Part(s, n.size()));
}

// A string that is not supported as it stands: the nearest one that is,
// without the blanks around it or in upper case (with the friendly name in
// its own letter case), and what an identification string looks like when
// it is too short.
void Suggest(const char* id, MapExplanation& e, bool sentences) {
    const std::string_view s(id);
    const std::string trimmed(TrimBlanks(s));
    const std::string upper = UpperCase(s);
    const std::string both = UpperCase(trimmed);
    const std::string named = InNamesCase(s);
    const std::string both_named = InNamesCase(trimmed);
    // A string already in upper case ("KD21X8-000000") needs only its
    // friendly name's own letter case.
    const char* const named_how =
        upper == s ? "with the friendly name in its own letter case (identification strings are "
                     "case-sensitive)"
                   : "in upper case with the friendly name in its own letter case "
                     "(identification strings are case-sensitive)";
    const char* const both_named_how =
        both == trimmed ? "without the blanks around it and with the friendly name in its own "
                          "letter case (identification strings are case-sensitive)"
                        : "without the blanks around it and in upper case with the friendly "
                          "name in its own letter case (identification strings are "
                          "case-sensitive)";
    struct Candidate {
        const std::string* text;
        MapReason reason;
        const char* how;
    };
    const Candidate candidates[] = {
        {&trimmed, MapReason::Blanks, "without the blanks around it"},
        {&upper, MapReason::LetterCase,
         "in upper case (identification strings are case-sensitive)"},
        {&both, MapReason::BlanksAndCase,
         "without the blanks around it and in upper case (identification strings are "
         "case-sensitive)"},
        {&named, MapReason::LetterCase, named_how},
        {&both_named, MapReason::BlanksAndCase, both_named_how},
    };
    for (const Candidate& c : candidates) {
        if (c.text->empty() || *c.text == s) continue;
        const std::string name = MappedName(*c.text);
        if (name.empty()) continue;
        e.reason = c.reason;
        e.suggestion = *c.text;
        e.family = FamilyOfName(name.c_str());
        if (sentences) {
            e.sentences.push_back("did you mean " + Quoted(*c.text) + "? " + c.how +
                                  ", it maps to " + Quoted(name));
        }
        return;
    }
    const size_t length = s.size();
    // The plain scan of the prefixes, which reads a string of any length.
    const int code = FindPrefixRow(ActiveCodePage(), id, /*bytewise=*/false);
    if (code != kNoRow && length < kPrefixedIdMinLength) {
        const ModelPrefix& p = ModelPrefixTable[static_cast<size_t>(code)];
        e.reason = MapReason::LongCodeTooShort;
        e.long_code = &p;
        e.family = FamilyOfName(p.ShortModel);
        if (sentences) {
            e.sentences.push_back("it begins with the long code " + Quoted(p.LongPrefix) +
                                  " (the model " + p.ShortModel +
                                  "), which is followed by the device's " +
                                  std::to_string(kPrefixTailLength) + " characters: at least " +
                                  Characters(kPrefixedIdMinLength) + " in all, such as " +
                                  Quoted(std::string(p.LongPrefix) + "-0001") + "; this one has " +
                                  Characters(length));
        }
        return;
    }
    int friendly = FindFriendlyRow(ActiveCodePage(), id);
    if (length < kMappedNameLength) {
        // Too short in another letter case too ("qn81630001"): the name
        // that begins it so is the one it was meant to begin with.
        bool other_case = false;
        if (friendly == kNoRow) {
            friendly = FriendlyRowIgnoringCase(s);
            other_case = friendly != kNoRow;
        }
        e.reason = MapReason::TooShort;
        if (friendly != kNoRow)
            e.family = FriendlyNameTable[static_cast<size_t>(friendly)].FamilyName;
        if (!sentences) return;
        std::string say = "an identification string has at least " + Characters(kMappedNameLength) +
                          ": a friendly name and the device's own characters after it";
        if (friendly != kNoRow) {
            const char* name = FriendlyNameTable[static_cast<size_t>(friendly)].FriendlyName;
            std::string example(name);
            if (example.size() < kMappedNameLength) {
                example += Part("-0123456789", 0, kMappedNameLength - example.size());
            }
            say += ", such as " + Quoted(example) + "; ";
            const size_t after = length - std::strlen(name);
            if (after == 0 && other_case) {
                say += "this one is the friendly name " + Quoted(name) +
                       " alone in another letter case (identification strings are "
                       "case-sensitive)";
            } else if (after == 0) {
                say += Quoted(name) +
                       " alone is a friendly name, which 'kestrova params --name' looks up";
            } else {
                say += "this one has " + Characters(length) + ": the friendly name " +
                       Quoted(name) +
                       (other_case ? " in another letter case (identification strings are "
                                     "case-sensitive)"
                                   : "") +
                       " and " + std::to_string(after) + " after it";
            }
        } else {
            say += ", such as \"QN5463-0123\"; this one has " + Characters(length);
        }
        e.sentences.push_back(say);
        return;
    }
    e.reason = MapReason::NoFriendlyName;
    if (NearMiss near; NearestSupported(s, near)) {
        const std::string name = MappedName(near.suggestion);
        e.suggestion = near.suggestion;
        e.family = FamilyOfName(name.c_str());
        if (sentences) {
            e.sentences.push_back("no friendly name and no long code begins it; did you mean " +
                                  Quoted(near.suggestion) + "? its first characters " +
                                  Quoted(near.typed) + " are " +
                                  Counted(near.edits, "edit", "edits") + " from the " +
                                  (near.long_code ? "long code " : "friendly name ") +
                                  Quoted(near.name) + ", and it maps to " + Quoted(name));
        }
        return;
    }
    if (sentences) {
        e.sentences.push_back(
            "no friendly name and no long code begins it; 'kestrova models' lists the "
            "friendly names, and an identification string begins with one of them");
    }
}

}  // namespace

std::string FriendlyNameHint(const char* name) {
    const std::string_view s(name);
    const std::string_view trimmed = TrimBlanks(s);
    std::string form(trimmed);
    bool recased = false;
    // The first friendly name that begins it with its letter case set
    // aside, as the lookup takes the first that begins it.
    if (FamilyOfName(form.c_str()) == nullptr) {
        for (const FriendlyNameRow& r : FriendlyNameTable) {
            const std::string_view n(r.FriendlyName);
            if (trimmed.size() < n.size() || !SameIgnoringCase(Part(trimmed, 0, n.size()), n))
                continue;
            form = std::string(n) + std::string(Part(trimmed, n.size()));
            recased = true;
            break;
        }
    }
    if (form == s || FamilyOfName(form.c_str()) == nullptr) return {};
    std::string how = trimmed.size() != s.size() ? "without the blanks around it" : "";
    if (recased) {
        if (!how.empty()) how += " and ";
        how += form == UpperCase(trimmed) ? "in upper case" : "in the friendly name's letter case";
        how += " (friendly names are case-sensitive)";
    }
    return "did you mean " + Quoted(form) + "? " + how;
}

MapExplanation ExplainMapping(const char* id, bool sentences) {
    MapExplanation e;
    const size_t length = std::strlen(id);
    if (sentences)
        e.sentences.push_back("identification string " + Quoted(id) + ", " + Characters(length));
    char name[KESTROVA_FRIENDLY_NAME_SIZE] = {};
    const MapDecision d = MapFriendlyName(ActiveCodePage(), id, name);
    if (d.status != KESTROVA_STATUS_OK) {
        Suggest(id, e, sentences);
        if (sentences) e.sentences.back() = "not supported; " + e.sentences.back();
        return e;
    }
    if (d.prefix_row != kNoRow) {
        const ModelPrefix& p = ModelPrefixTable[static_cast<size_t>(d.prefix_row)];
        e.reason = MapReason::LongCode;
        e.long_code = &p;
        if (sentences) {
            e.sentences.push_back("it begins with the long code " + Quoted(p.LongPrefix) +
                                  ", which stands for the model " + p.ShortModel +
                                  ": the friendly name is " + p.ShortModel + " and the " +
                                  std::to_string(kPrefixTailLength) + " characters after the code");
        }
    } else {
        const FriendlyNameRow& r = FriendlyNameTable[static_cast<size_t>(d.friendly_row)];
        e.reason = MapReason::FriendlyName;
        if (sentences) {
            e.sentences.push_back("it begins with the friendly name " + Quoted(r.FriendlyName) +
                                  ": its first " + Characters(kMappedNameLength) +
                                  " are its friendly name");
        }
    }
    e.family = FamilyOfName(name);
    if (sentences) {
        std::string mapped = "friendly name " + Quoted(name);
        if (e.family != nullptr) {
            mapped += ", of the family ";
            mapped += e.family;
        }
        e.sentences.push_back(mapped);
    }
    return e;
}

}  // namespace kestrova::explain
