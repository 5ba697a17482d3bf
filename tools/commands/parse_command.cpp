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
#include "sysinfo_json.hpp"
#include "sysinfo_text.hpp"

namespace kestrova::cli {
namespace {

struct ParseFlags {
    bool json = false;
    bool explain = false;
    bool strict = false;
    bool named = false;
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

int OutOfMemory(const char* name) {
    // The results of the inputs before are kept; this one has none, or
    // with --explain what was written of it before memory ran out.
    Out().DropPartial();
    Err() << "kestrova: " << InputName(name) << ": out of memory\n";
    return kExitFailure;
}

// Parses one text and prints its result; gives the input's exit status.
int ParseText(const char* name, const InputText& input, const ParseFlags& flags, bool first) {
    // The library reads a NUL-terminated text: it ends at the first NUL.
    SysInfoExplanation x(input.view());
    // A warning's message speaks of "the text"; on standard error the
    // input's name stands in its place.
    const auto warn = [&](const TextWarning& t) {
        Err() << "kestrova: warning: " << InputName(name) << t.message.substr(8) << '\n';
    };
    if (!x.warnings().empty()) warn(x.warnings().front());

    // What a host gets, from the export, into a record cleared to zero,
    // must be the record that the explanation tells of.
    SysInfo record{};
    Kestrova_ParseSysInfo(input.data(), &record);
    if (std::memcmp(&record, &x.record(), sizeof record) != 0) {
        return Disagreement("the record of " + InputName(name));
    }

    // The explanation names a byte-order mark at its line; without one, a
    // warning says why the first line, often the Model line, went unseen.
    if (!flags.explain) {
        x.Scan(nullptr);
        for (const TextWarning& t : x.warnings()) {
            if (t.code == Reason::ByteOrderMark) warn(t);
        }
    }
    Sink& out = Out();
    if (flags.json) {
        out.text() += "{\"input\": ";
        AppendJson(out.text(), name);
        out.text() += ", ";
        WriteSysInfoJsonMembers(out, x, flags.explain);
        out.text() += "}\n";
    } else {
        if (flags.named) {
            if (!first) out.text() += '\n';
            out.text() += "==> ";
            AppendPath(out.text(), name);
            out.text() += " <==\n";
        }
        WriteSysInfoText(out, x, flags.explain);
    }
    const ParseWatch& watch = x.watch();
    const std::string losses = NotAsSent(watch, x.warnings());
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
