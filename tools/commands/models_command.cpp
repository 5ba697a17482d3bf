// SPDX-License-Identifier: MIT
// models: the friendly names a host gets from
// Kestrova_EnumerateSupportingMode, each with its family.
#include <cstring>
#include <string>

#include "commands.hpp"
#include "core.hpp"
#include "escape.hpp"
#include "library_check.hpp"
#include "output.hpp"

namespace kestrova::cli {

// Lists the friendly names that the loaded library returns, each with a family from the tool's own
// table. The two are joined by index alone, so count and order must match before anything is
// printed; a mismatch ends in Disagreement. The library allocates the list, and each path after a
// successful call hands it back through Kestrova_FreeFriendlyNameList.
int RunModels(Args args) {
    static constexpr OptionDef kOptions[] = {{"--json"}};
    Options options;
    if (!options.Parse("models", args, kOptions)) return kExitUsage;
    if (!options.operands().empty()) {
        return UsageError("models", "unexpected argument " + Quoted(options.operands()[0]));
    }
    const bool json = options.Has("--json");
    char** list = nullptr;
    int32_t count = 0;
    if (Kestrova_EnumerateSupportingMode(&list, &count) != KESTROVA_STATUS_OK) {
        Err() << "kestrova: out of memory\n";
        return kExitFailure;
    }
    // The list against the table that the tool's explanations read.
    bool same = count == static_cast<int32_t>(FriendlyNameTable.size());
    // Testing same first skips the loop when the counts differ, which keeps the index inside the
    // table, and ends it at the first name that differs.
    for (int32_t i = 0; same && i < count; ++i) {
        same = std::strcmp(list[i], FriendlyNameTable[static_cast<size_t>(i)].FriendlyName) == 0;
    }
    if (!same) {
        Kestrova_FreeFriendlyNameList(&list);
        return Disagreement("the list of friendly names");
    }
    std::string& out = Out().text();
    if (json) out += "[\n";
    for (int32_t i = 0; i < count; ++i) {
        const char* family = FriendlyNameTable[static_cast<size_t>(i)].FamilyName;
        if (json) {
            out += "  {\"FriendlyName\": ";
            AppendJson(out, list[i]);
            out += ", \"Family\": ";
            AppendJson(out, family);
            // The comma depends on the position: with a count of 3, entries 0 and 1 get one and
            // entry 2 does not.
            out += i + 1 < count ? "},\n" : "}\n";
        } else {
            const size_t start = out.size();
            AppendPrintable(out, list[i]);
            PadColumn(out, start, 15);
            out += family;
            out += '\n';
        }
    }
    if (json) out += "]\n";
    // Freed only here because the loop above reads the names straight from the library's list.
    Kestrova_FreeFriendlyNameList(&list);
    // The note is for a person reading the list, not for a script.
    if (!json && Out().terminal()) {
        Err() << "kestrova: these are friendly names, the first characters of what a device "
                 "reports, not identification strings; 'kestrova map ID' maps one\n";
    }
    return kExitOk;
}

}  // namespace kestrova::cli
