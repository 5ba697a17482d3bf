// SPDX-License-Identifier: MIT
// params: the parameter record of a device's family, as a host gets it
// from Kestrova_GetParamForServer or Kestrova_GetParamForServerByFriendlyName.
#include <cstring>
#include <string>

#include "commands.hpp"
#include "core.hpp"
#include "escape.hpp"
#include "id_inputs.hpp"
#include "library_check.hpp"
#include "map_explainer.hpp"
#include "output.hpp"
#include "param_printer.hpp"

namespace kestrova::cli {
namespace {

// The family a friendly name reaches, by the core's own row search; ""
// for a name that reaches none. The record's Name holds the name that was
// asked for, not the family's.
const char* FamilyOf(const char* name) {
    const int row = FindFriendlyRow(ActiveCodePage(), name);
    return row == kNoRow ? "" : FriendlyNameTable[static_cast<size_t>(row)].FamilyName;
}

}  // namespace

int RunParams(Args args) {
    static constexpr OptionDef kOptions[] = {{"--json"}, {"--name", true}};
    Options options;
    if (!options.Parse("params", args, kOptions)) return kExitUsage;
    const bool json = options.Has("--json");
    const char* friendly = options.Value("--name");
    if (friendly != nullptr && !options.operands().empty()) {
        return UsageError("params", "give either identification strings or --name NAME");
    }
    const bool named = friendly == nullptr && NamesInputs(options.operands());

    int status = kExitOk;
    bool disagree = false;
    std::string disagreed;
    bool first = true;
    auto one = [&](std::string_view input_view, std::string_view warning) {
        const char* input = input_view.data();
        if (disagree) return;
        ServerParam p{};
        ServerParam checked{};
        int32_t result;
        int32_t core;
        if (friendly != nullptr) {
            result = Kestrova_GetParamForServerByFriendlyName(input, &p);
            core = FindParamByFriendlyName(ActiveCodePage(), input, &checked).status;
        } else {
            result = Kestrova_GetParamForServer(input, &p);
            core = FindParamForServer(ActiveCodePage(), input, &checked);
        }
        if (result != core || std::memcmp(&p, &checked, sizeof p) != 0) {
            disagree = true;
            disagreed = input_view;
            return;
        }
        const bool supported = result == KESTROVA_STATUS_OK;
        std::string& out = Out().text();
        if (json) {
            out += "{\"input\": ";
            AppendJson(out, input_view);
            out += supported ? ", \"supported\": true, " : ", \"supported\": false";
            if (supported) AppendParamJsonMembers(out, p, FamilyOf(p.Name));
            AppendIdWarningsJson(out, warning);
            out += "}\n";
        } else {
            // With several inputs, a block for each in their order: an
            // unsupported one with its heading alone.
            if (named) {
                if (!first) out += '\n';
                out += "==> ";
                AppendPrintable(out, input_view);
                out += " <==\n";
                first = false;
            }
            if (supported) AppendParamText(out, p, FamilyOf(p.Name));
        }
        if (!supported && friendly != nullptr) {
            const std::string hint = FriendlyNameHint(input);
            Err() << "kestrova: " << Quoted(input_view) << " is not a supported friendly name; "
                  << (hint.empty() ? "'kestrova models' lists them" : hint) << '\n';
        } else if (!supported) {
            Err() << "kestrova: " << Quoted(input_view)
                  << " is not a supported device; 'kestrova map --explain' says why\n";
        }
        if (!supported) status = kExitUnsupported;
        Out().EndInput();
        Err().Pending();
    };
    // --name takes one friendly name as it stands: "-" is a name too, not
    // standard input.
    int read = kExitOk;
    if (friendly != nullptr) {
        one(friendly, {});
    } else {
        read = ForEachId("params", options.operands(), json, one);
    }
    if (disagree) return Disagreement("the parameters of " + Quoted(disagreed));
    return read != kExitOk ? read : status;
}

}  // namespace kestrova::cli
