// map: the friendly name each identification string maps to, as a host
// gets it from Kestrova_GetMappingFriendlyName.
#include <cstring>
#include <string>

#include "commands.hpp"
#include "core.hpp"
#include "escape.hpp"
#include "id_inputs.hpp"
#include "library_check.hpp"
#include "map_explainer.hpp"
#include "output.hpp"

namespace kestrova::cli {

// Asks the library's export for each friendly name, asks the mapping core the same question, and
// prints a result only when both give the same status and the same name buffer. ForEachId hands
// the operands one at a time to the lambda, which writes JSON objects, explanation sentences or
// plain names into the output text. The lambda shares status, disagree and disagreed with the code
// after the loop, where they become the exit status.
int RunMap(Args args) {
    static constexpr OptionSpec kSpecs[] = {{"--explain"}, {"--json"}};
    Options options;
    if (!options.Parse("map", args, kSpecs)) return kExitUsage;
    const bool explain = options.Has("--explain");
    const bool json = options.Has("--json");
    const bool named = NamesInputs(options.operands());

    int status = kExitOk;
    bool disagree = false;
    std::string disagreed;
    const int read = ForEachId("map", options.operands(), [&](const char* id) {
        // The callback returns nothing, so after a mismatch the remaining strings pass through
        // here without being mapped or printed.
        if (disagree) return;
        // Both buffers start zeroed because the memcmp below covers their full size, bytes after
        // the terminator included.
        char name[KESTROVA_FRIENDLY_NAME_SIZE] = {};
        char checked[KESTROVA_FRIENDLY_NAME_SIZE] = {};
        const bool supported = Kestrova_GetMappingFriendlyName(id, name) == KESTROVA_STATUS_OK;
        const bool core =
            MapFriendlyName(ActiveCodePage(), id, checked).status == KESTROVA_STATUS_OK;
        if (supported != core || std::memcmp(name, checked, sizeof name) != 0) {
            disagree = true;
            disagreed = id;
            return;
        }
        // One unsupported string decides the status of the run; a supported one after it does not
        // set it back.
        if (!supported) status = kExitUnsupported;
        std::string& out = Out().text();
        if (json) {
            out += "{\"input\": ";
            AppendJson(out, id);
            out +=
                supported ? ", \"supported\": true, \"FriendlyName\": " : ", \"supported\": false";
            if (supported) AppendJson(out, name);
            if (explain) {
                out += ", \"explanation\": [";
                bool first = true;
                for (const std::string& s : ExplainMapping(id)) {
                    if (!first) out += ", ";
                    first = false;
                    AppendJson(out, s);
                }
                out += ']';
            }
            out += "}\n";
        } else if (explain) {
            for (const std::string& s : ExplainMapping(id)) {
                out += s;
                out += '\n';
            }
            if (named) out += '\n';
        } else if (supported) {
            if (named) {
                AppendPrintable(out, id);
                out += '\t';
            }
            AppendPrintable(out, name);
            out += '\n';
        } else {
            Err() << "kestrova: " << Quoted(id)
                  << " is not a supported device; 'kestrova map --explain' says why\n";
        }
        Out().Pending();
        Err().Pending();
    });
    // A mismatch outranks the rest, then comes a failure reported by ForEachId, and only then an
    // unsupported string.
    if (disagree) return Disagreement("friendly name", disagreed);
    return read != kExitOk ? read : status;
}

}  // namespace kestrova::cli
