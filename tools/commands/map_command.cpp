// SPDX-License-Identifier: MIT
// map: the friendly name each identification string maps to, as a host
// gets it from Kestrova_GetMappingFriendlyName.
#include <cstring>
#include <string>

#include "commands.hpp"
#include "core.hpp"
#include "escape.hpp"
#include "id_inputs.hpp"
#include "library_check.hpp"
#include "map_document.hpp"
#include "map_explainer.hpp"
#include "output.hpp"

namespace kestrova::cli {

// Maps each identification string through the loaded library and prints the result as plain text,
// sentences or one JSON object a line. ForEachId drives the lambda, which shares the status and
// the disagreement flag with the code after the loop. When an explanation or JSON is wanted, the
// core maps the string again, and output follows only if both agree.
int RunMap(Args args) {
    static constexpr OptionDef kOptions[] = {{"--explain"}, {"--json"}};
    Options options;
    if (!options.Parse("map", args, kOptions)) return kExitUsage;
    const bool explain = options.Has("--explain");
    const bool json = options.Has("--json");
    const bool named = NamesInputs(options.operands());

    int status = kExitOk;
    bool disagree = false;
    std::string disagreed;
    Sink& out_sink = Out();
    Sink& err_sink = Err();
    std::string& out = out_sink.text();
    auto one = [&](std::string_view input, std::string_view warning) {
        // ForEachId goes on to the next input whatever happens here, so after a mismatch the
        // remaining ones are passed over without output.
        if (disagree) return;
        const char* id = input.data();
        // Both name buffers start as zeros because the memcmp below covers their whole size,
        // including the bytes after the terminator.
        char name[KESTROVA_FRIENDLY_NAME_SIZE] = {};
        const bool supported = Kestrova_GetMappingFriendlyName(id, name) == KESTROVA_STATUS_OK;
        if (explain || json) {
            // The explanation and the JSON members read the core's
            // decision, which must be the loaded library's.
            char checked[KESTROVA_FRIENDLY_NAME_SIZE] = {};
            const bool core =
                MapFriendlyName(ActiveCodePage(), id, checked).status == KESTROVA_STATUS_OK;
            if (supported != core || std::memcmp(name, checked, sizeof name) != 0) {
                disagree = true;
                // Copied into a string, since the message is written after the loop, when the view
                // may no longer be valid.
                disagreed = input;
                return;
            }
        }
        const std::string_view mapped(name, BoundedLength(name, sizeof name));
        // Set and not cleared by later inputs, so one unsupported string decides the status even
        // if the rest map.
        if (!supported) status = kExitUnsupported;
        if (json) {
            out += "{\"input\": ";
            AppendJson(out, input);
            out += ", ";
            AppendMapJsonMembers(out, id, explain, warning);
            out += "}\n";
        } else if (explain) {
            for (const std::string& s : ExplainMapping(id, true).sentences) {
                out += s;
                out += '\n';
            }
            if (named) out += '\n';
        } else {
            // With several inputs, one line for each in their order: an
            // unsupported one with its name column empty.
            if (named) {
                AppendPrintable(out, input);
                out += '\t';
            }
            if (supported) {
                AppendPrintable(out, mapped);
                out += '\n';
            } else if (named) {
                out += '\n';
            }
            if (!supported) {
                err_sink << "kestrova: " << Quoted(input)
                         << " is not a supported device; 'kestrova map --explain' says why\n";
                err_sink.Pending();
            }
        }
        out_sink.EndInput();
    };
    const int read = ForEachId("map", options.operands(), json, one);
    // A disagreement outranks the other results; next comes an input that was not read, and last
    // an unsupported device.
    if (disagree) return Disagreement("the friendly name of " + Quoted(disagreed));
    return read != kExitOk ? read : status;
}

}  // namespace kestrova::cli
