// SPDX-License-Identifier: MIT
// parse: what Kestrova_ParseSysInfo makes of devices' system-information
// texts, field by field, and with --explain what became of every line.
#include <cstring>
#include <string>

#include "commands.hpp"
#include "escape.hpp"
#include "inputs.hpp"
#include "library_check.hpp"
#include "output.hpp"
#include "parse_explain.hpp"
#include "parse_watch.hpp"
#include "sysinfo_printer.hpp"

namespace kestrova::cli {
namespace {

struct ParseFlags {
    bool json = false;
    bool explain = false;
    bool strict = false;
    bool named = false;
};

// Parses one text and prints its result; gives the input's exit status.
int ParseOne(const char* name, const InputText& input, const ParseFlags& flags, bool first) {
    std::string_view text = input.view();
    // The library reads a NUL-terminated text: it ends at the first NUL.
    const size_t nul = text.find('\0');
    if (nul != std::string_view::npos) {
        Err() << "kestrova: warning: " << InputName(name) << " has a NUL byte at byte offset "
              << std::to_string(nul) << "; the text ends there (" << std::to_string(nul) << " of "
              << std::to_string(text.size()) << " bytes parsed)\n";
        text = text.substr(0, nul);
    }

    // What a host gets, from the export, into a record cleared to zero...
    SysInfo record{};
    Kestrova_ParseSysInfo(input.data(), &record);
    // ...and the same scan watched line by line, which also gives the
    // channel count that the record does not hold.
    SysInfo watched{};
    ParseWatch watch(text, &watched, flags.explain);
    ScanSysInfo(ActiveCodePage(), input.data(), &watched, watch);
    if (std::memcmp(&record, &watched, sizeof record) != 0) {
        return Disagreement("the record of " + InputName(name));
    }

    Explainer explainer(text, watch, record);
    std::string& out = Out().text();
    if (flags.json) {
        out += "{\"input\": ";
        AppendJson(out, name);
        out += ", ";
        AppendSysInfoJsonMembers(out, record, watch, explainer);
        if (flags.explain) {
            out += ", ";
            AppendExplanationJson(Out(), watch, explainer);
        }
        out += "}\n";
    } else {
        if (flags.named) {
            if (!first) out += '\n';
            out += "==> ";
            AppendPrintable(out, name);
            out += " <==\n";
        }
        if (flags.explain) AppendExplanationText(Out(), watch, explainer);
        AppendSysInfoText(out, record, watch, explainer);
    }
    Out().EndInput();
    Err().Pending();
    const bool clean = watch.count(Outcome::Skipped) == 0 && watch.count(Outcome::Refused) == 0;
    return flags.strict && !clean ? kExitUnsupported : kExitOk;
}

}  // namespace

int RunParse(Args args) {
    static constexpr OptionDef kOptions[] = {{"--json"}, {"--explain"}, {"--strict"}};
    Options options;
    if (!options.Parse("parse", args, kOptions)) return kExitUsage;
    ParseFlags flags;
    flags.json = options.Has("--json");
    flags.explain = options.Has("--explain");
    flags.strict = options.Has("--strict");
    std::vector<const char*> inputs = options.operands();
    if (inputs.empty()) inputs.push_back("-");
    size_t dashes = 0;
    for (const char* i : inputs) dashes += IsStdin(i) ? 1 : 0;
    if (dashes > 1) return UsageError("parse", "standard input (-) is given more than once");
    flags.named = inputs.size() > 1;

    int status = kExitOk;
    InputText text;
    bool first = true;
    for (const char* name : inputs) {
        if (IsStdin(name)) NoticeTerminal("the text");
        std::string error;
        const ReadStatus read = ReadInput(name, text, error);
        if (read != ReadStatus::Ok) {
            Err() << "kestrova: " << ReadFailure(name, read, error) << '\n';
            Err().Pending();
            if (status < kExitUsage) status = kExitUsage;
            continue;
        }
        const int one = ParseOne(name, text, flags, first);
        first = false;
        if (one == kExitFailure) return one;
        if (one > status) status = one;
    }
    return status;
}

}  // namespace kestrova::cli
