// SPDX-License-Identifier: MIT
#include "flag_names.hpp"

#include "escape.hpp"
#include "letters.hpp"

namespace kestrova::explain {

std::span<const FlagName> FlagTableOf(FieldKind kind) {
    switch (kind) {
        case FieldKind::VideoCodecMask:
            return VideoCodecTable;
        case FieldKind::AudioCodecMask:
            return AudioCodecTable;
        case FieldKind::StreamingProtocolMask:
            return StreamingProtocolTable;
        // With an empty table the functions below find no names: NearestFlagName gives null, and
        // AppendMaskText writes the number alone.
        default:
            return {};
    }
}

const char* NearestFlagName(std::string_view token, std::span<const FlagName> table,
                            bool* same_letters) {
    const char* nearest = nullptr;
    // Larger than any real count, so the first name within its allowance wins, and same_letters
    // comes out false when none does.
    size_t fewest = SIZE_MAX;
    for (const FlagName& f : table) {
        const size_t allowed = EditsAllowed(f.Name);
        const size_t edits = EditsBetween(token, f.Name, allowed);
        // Each name has its own allowance. The strict comparison keeps the earlier name of the
        // table when two are equally near.
        if (edits <= allowed && edits < fewest) {
            nearest = f.Name;
            fewest = edits;
        }
    }
    if (same_letters != nullptr) *same_letters = fewest == 0;
    return nearest;
}

void AppendMaskText(std::string& out, int32_t mask, std::span<const FlagName> table) {
    out += std::to_string(mask);
    // Also records whether the parenthesis was opened, so a mask without named bits ends after its
    // number. Bits that the table does not name show only in that number.
    bool first = true;
    for (const FlagName& f : table) {
        if ((mask & f.Bit) == 0) continue;
        out += first ? " (" : ", ";
        out += f.Name;
        first = false;
    }
    if (!first) out += ')';
}

void AppendMaskJson(std::string& out, int32_t mask, std::span<const FlagName> table) {
    out += '[';
    bool first = true;
    for (const FlagName& f : table) {
        if ((mask & f.Bit) == 0) continue;
        if (!first) out += ',';
        AppendJson(out, f.Name);
        first = false;
    }
    out += ']';
}

// Writes no braces and no comma around the members; the caller supplies them. A mask of 0 gives an
// empty names array.
void AppendMaskJsonMembers(std::string& out, int32_t mask, std::span<const FlagName> table) {
    out += "\"value\": ";
    out += std::to_string(mask);
    out += ", \"names\": ";
    AppendMaskJson(out, mask, table);
}

}  // namespace kestrova::explain
