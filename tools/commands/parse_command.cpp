// SPDX-License-Identifier: MIT
// parse: what Kestrova_ParseSysInfo makes of devices' system-information
// texts, field by field, and with --explain what became of every line.
#include <cstring>
#include <new>
#include <string>
#include <vector>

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

// A problem of the whole text, not of one line: a member of its JSON
// object's "warnings", and a reason for --strict to fail it.
struct TextWarning {
    Reason code;
    std::string message;
};

// "2 lines refused, 1 skipped, 1 ignored; it has no Model line": what
// --strict fails a text for; "" for a text that reached the record as sent.
std::string NotAsSent(const ParseWatch& w, const std::vector<TextWarning>& warnings) {
    std::string s;
    const auto add = [&s](uint32_t n, const char* what) {
        if (n == 0) return;
        s += s.empty() ? Counted(n, "line", "lines") : ", " + std::to_string(n);
        s += what;
    };
    add(w.count(Outcome::Refused), " refused");
    add(w.count(Outcome::Skipped), " skipped");
    add(w.count(Outcome::Ignored), " ignored");
    add(w.altered(), " taken not as sent");
    for (const TextWarning& t : warnings) {
        if (!s.empty()) s += "; ";
        switch (t.code) {
            case Reason::NulByte:
                s += "a NUL byte ends it";
                break;
            case Reason::ByteOrderMark:
                s += "it begins with a byte-order mark";
                break;
            case Reason::EmptyText:
                s += "it is empty";
                break;
            default:
                s += "it has no Model line";
                break;
        }
    }
    return s;
}

void AppendWarningsJson(std::string& out, const std::vector<TextWarning>& warnings) {
    out += "\"warnings\": [";
    bool first = true;
    for (const TextWarning& t : warnings) {
        if (!first) out += ", ";
        first = false;
        out += "{\"code\": \"";
        out += ReasonCode(t.code);
        out += "\", \"message\": ";
        AppendJson(out, t.message);
        out += '}';
    }
    out += ']';
}

int OutOfMemory(const char* name) {
    // The results of the inputs before are kept; this one has none, or
    // with --explain what was written of it before memory ran out.
    Out().DropPartial();
    Err() << "kestrova: " << InputName(name) << ": out of memory\n";
    return kExitFailure;
}

// Parses one text and prints its result; gives the input's exit status.
int ParseText(const char* name, const InputText& input, const ParseFlags& flags, bool first) {
    std::string_view text = input.view();
    // A warning's message speaks of "the text"; on standard error the
    // input's name stands in its place.
    std::vector<TextWarning> warnings;
    // The library reads a NUL-terminated text: it ends at the first NUL.
    const size_t nul = text.find('\0');
    if (nul != std::string_view::npos) {
        std::string message = "the text has a NUL byte at byte offset " + std::to_string(nul) +
                              "; the text ends there (" + std::to_string(nul) + " of " +
                              std::to_string(text.size()) + " bytes parsed)";
        Err() << "kestrova: warning: " << InputName(name) << message.substr(8) << '\n';
        warnings.push_back({Reason::NulByte, std::move(message)});
        text = text.substr(0, nul);
    }

    // What a host gets, from the export, into a record cleared to zero...
    SysInfo record{};
    Kestrova_ParseSysInfo(input.data(), &record);
    // ...and the same scan watched line by line, which also gives the
    // channel count that the record does not hold. In text the explanation
    // comes first, written as the scan reaches each line.
    SysInfo watched{};
    ParseWatch watch(text, &watched);
    Explainer explainer(text, watch, record);
    ExplanationWriter text_lines(Out(), explainer, false);
    std::string& out = Out().text();
    if (!flags.json) {
        if (flags.named) {
            if (!first) out += '\n';
            out += "==> ";
            AppendPath(out, name);
            out += " <==\n";
        }
        if (flags.explain) watch.Tell(&text_lines);
    }
    ScanSysInfo(ActiveCodePage(), input.data(), &watched, watch);
    watch.Tell(nullptr);
    text_lines.Pass();
    if (std::memcmp(&record, &watched, sizeof record) != 0) {
        Out().DropPartial();
        return Disagreement("the record of " + InputName(name));
    }

    if (watch.byte_order_mark()) {
        std::string message =
            "the text begins with " + std::string(kByteOrderMarkWords) +
            (watch.model_behind_mark()
                 ? ", so its Model line is not read and the device counts as 0 channels"
                 : ", so line 1 is skipped") +
            "; save the text without the mark";
        // The explanation names it at its line; without one, a warning
        // says why the first line, often the Model line, went unseen.
        if (!flags.explain) {
            Err() << "kestrova: warning: " << InputName(name) << message.substr(8) << '\n';
        }
        warnings.push_back({Reason::ByteOrderMark, std::move(message)});
    }
    if (watch.lines() == 0) {
        warnings.push_back({Reason::EmptyText, "the text holds no line"});
    } else if (watch.model_lines() == 0) {
        warnings.push_back({Reason::NoModelLine,
                            "the text has no Model line, so the device counts as 0 channels"});
    }

    if (flags.json) {
        out += "{\"input\": ";
        AppendJson(out, name);
        out += ", ";
        AppendSysInfoJsonMembers(out, record, watch, explainer);
        out += ", \"line_counts\": {\"taken\": " + std::to_string(watch.count(Outcome::Taken)) +
               ", \"skipped\": " + std::to_string(watch.count(Outcome::Skipped)) +
               ", \"refused\": " + std::to_string(watch.count(Outcome::Refused)) +
               ", \"ignored\": " + std::to_string(watch.count(Outcome::Ignored)) +
               ", \"altered\": " + std::to_string(watch.altered()) + "}, ";
        AppendWarningsJson(out, warnings);
        if (flags.explain) {
            // The record's members stand first, so the lines are told by a
            // second watched scan of their own.
            out += ", \"lines\": [";
            SysInfo again{};
            ParseWatch second(text, &again);
            Explainer second_explainer(text, second, record);
            ExplanationWriter json_lines(Out(), second_explainer, true);
            second.Tell(&json_lines);
            ScanSysInfo(ActiveCodePage(), input.data(), &again, second);
            json_lines.Pass();
            Out().text() += ']';
        }
        Out().text() += "}\n";
    } else {
        if (flags.explain) AppendExplanationSummary(out, watch, explainer);
        AppendSysInfoText(out, record, watch, explainer);
    }
    const std::string losses = NotAsSent(watch, warnings);
    const bool failed = flags.strict && !losses.empty();
    if (failed) {
        // Only a line's loss has an explanation to point to.
        const bool lines = watch.lines() != watch.count(Outcome::Taken) || watch.altered() != 0;
        Err() << "kestrova: " << InputName(name) << ": " << losses
              << (flags.explain || !lines ? "\n" : "; 'kestrova parse --explain' says why\n");
    }
    Out().EndInput();
    Err().Pending();
    return failed ? kExitUnsupported : kExitOk;
}

int ParseOne(const char* name, const InputText& input, const ParseFlags& flags, bool first) {
    try {
        return ParseText(name, input, flags, first);
    } catch (const std::bad_alloc&) {
        return OutOfMemory(name);
    }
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
    int status;
    try {
        status = inputs.Gather("parse", options, flags.json);
    } catch (const std::bad_alloc&) {
        // A list of files too large for the memory there is.
        const char* list = options.Value("--files-from");
        if (list == nullptr) throw;
        return OutOfMemory(list);
    }
    if (status == kExitUsage && inputs.names().empty()) return status;
    flags.named = inputs.names().size() > 1;

    InputText text;
    bool first = true;
    for (const char* name : inputs.names()) {
        if (IsStdin(name)) NoticeTerminal("the text");
        std::string error;
        ReadStatus read;
        try {
            read = ReadInput(name, text, error);
        } catch (const std::bad_alloc&) {
            return OutOfMemory(name);
        }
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
