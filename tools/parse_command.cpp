// SPDX-License-Identifier: MIT
// parse: what Kestrova_ParseSysInfo makes of devices' system-information
// texts, field by field, and with --explain what became of every line.
#include <cstring>
#include <string>

#include "commands.hpp"
#include "escape.hpp"
#include "inputs.hpp"
#include "key_words.hpp"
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

// "2 lines refused, 1 skipped": what --strict fails a text for.
std::string NotTaken(uint32_t refused, uint32_t skipped) {
    std::string s;
    if (refused != 0)
        s = std::to_string(refused) + (refused == 1 ? " line" : " lines") + " refused";
    if (skipped != 0) {
        s += s.empty() ? std::to_string(skipped) + (skipped == 1 ? " line" : " lines")
                       : ", " + std::to_string(skipped);
        s += " skipped";
    }
    return s;
}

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

    // The explanation names a byte-order mark at its line; without one, a
    // warning says why the first line, often the Model line, went unseen.
    if (watch.byte_order_mark() && !flags.explain) {
        Err() << "kestrova: warning: " << InputName(name) << " begins with " << kByteOrderMarkWords
              << (watch.model_behind_mark()
                      ? ", so its Model line is not read and the device counts as 0 channels"
                      : ", so line 1 is skipped")
              << "; save the text without the mark\n";
    }

    Explainer explainer(text, watch, record);
    std::string& out = Out().text();
    if (flags.json) {
        out += "{\"input\": ";
        AppendJson(out, name);
        out += ", ";
        AppendSysInfoJsonMembers(out, record, watch, explainer);
        out += ", \"line_counts\": {\"taken\": " + std::to_string(watch.count(Outcome::Taken)) +
               ", \"skipped\": " + std::to_string(watch.count(Outcome::Skipped)) +
               ", \"refused\": " + std::to_string(watch.count(Outcome::Refused)) +
               ", \"ignored\": " + std::to_string(watch.count(Outcome::Ignored)) + '}';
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
    const uint32_t refused = watch.count(Outcome::Refused);
    const uint32_t skipped = watch.count(Outcome::Skipped);
    const bool failed = flags.strict && (refused != 0 || skipped != 0);
    if (failed) {
        Err() << "kestrova: " << InputName(name) << ": " << NotTaken(refused, skipped)
              << (flags.explain ? "\n" : "; 'kestrova parse --explain' says why\n");
    }
    Out().EndInput();
    Err().Pending();
    return failed ? kExitUnsupported : kExitOk;
}

}  // namespace

int RunParse(Args args) {
    static constexpr OptionDef kOptions[] = {
        {"--json"}, {"--explain"}, {"--strict"}, {"--files-from", true}, {"-0"}};
    Options options;
    if (!options.Parse("parse", args, kOptions)) return kExitUsage;
    ParseFlags flags;
    flags.json = options.Has("--json");
    flags.explain = options.Has("--explain");
    flags.strict = options.Has("--strict");
    InputList inputs;
    int status = inputs.Gather("parse", options, flags.json);
    if (status == kExitUsage && inputs.names().empty()) return status;
    flags.named = inputs.names().size() > 1;

    InputText text;
    bool first = true;
    for (const char* name : inputs.names()) {
        if (IsStdin(name)) NoticeTerminal("the text");
        std::string error;
        const ReadStatus read = ReadInput(name, text, error);
        if (read != ReadStatus::Ok) {
            ReportUnread(flags.json, name, 0, read, ReadFailure(name, read, error));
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
