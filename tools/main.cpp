// SPDX-License-Identifier: MIT
// kestrova: asks the library what a video device is and how to address it.
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "commands.hpp"
#include "escape.hpp"
#include "inputs.hpp"
#include "library_check.hpp"
#include "output.hpp"

namespace kestrova::cli {
namespace {

// Runs the command line: picks a subcommand by its first argument, answers help and version
// requests itself, and turns the outcome into the exit status. The table below drives all of it,
// as the summary, each command's help text and the dispatch read the same entries. Control goes
// from main through Main, which catches exceptions and flushes the output, to Dispatch, which
// checks standard output and the loaded library before it looks at the arguments. A command's
// function receives only the arguments after its name.
constexpr Command kCommands[] = {
    {"map", "[--explain] [--json] [--] ID... | -",
     "print the friendly name each identification string maps to",
     "  ID          a device's identification string; - reads them from standard\n"
     "              input, one a line\n"
     "  --explain   say why each string is or is not supported and, when it is\n"
     "              not, the nearest form that is\n"
     "  --json      one JSON object a line for each identification string\n",
     RunMap},
    {"params", "[--json] [--] ID... | - | --name NAME [--json]",
     "print the parameter record of a device's family",
     "  ID          a device's identification string (as Kestrova_GetParamForServer);\n"
     "              - reads them from standard input, one a line\n"
     "  --name NAME look up a friendly name (as Kestrova_GetParamForServerByFriendlyName)\n"
     "  --json      one JSON object a line for each record\n",
     RunParams},
    {"models", "[--json]", "list every supported friendly name with its family",
     "  Friendly names are the first characters of what a device reports, not\n"
     "  identification strings: 'kestrova map ID' maps an identification string.\n"
     "  --json      print the list as JSON\n",
     RunModels},
    {"keys", "[--json]",
     "list the keys of a system-information text, their value formats and flag names",
     "  --json      print the keys, their forms, value formats and defaults and the\n"
     "              flag names as one JSON object\n",
     RunKeys},
    {"parse", "[--json] [--explain] [--strict] [--files-from LIST [-0]] [--] [FILE... | -]",
     "parse devices' system-information texts as Kestrova_ParseSysInfo does",
     "  FILE        a text of key=value lines; none or - reads standard input\n"
     "  --files-from LIST\n"
     "              also parse the files that LIST names, one a line (- reads the\n"
     "              list from standard input)\n"
     "  -0          the names in LIST each end with a NUL byte, not a line end\n"
     "  --json      one JSON object a line for each text\n"
     "  --explain   say for every line what became of it, in the text's terms\n"
     "  --strict    exit with status 1 when anything the device sent did not reach\n"
     "              the record as sent ('kestrova help reasons' lists the reasons)\n",
     RunParse},
    {"version", "", "print the version of the library the tool loaded", "", RunVersion},
};

// help itself, which the summary lists apart from the commands.
constexpr Command kHelp = {"help", "[COMMAND | reasons]", "describe the commands, or one command",
                           "  COMMAND     a command: 'kestrova help CMD' is 'kestrova CMD --help'\n"
                           "  reasons     the reason codes of parse and map, with their meanings\n",
                           nullptr};

void PrintUsage() {
    Sink& out = Out();
    out << "usage: kestrova <command> [arguments]\n"
           "       kestrova help [command | reasons] | --help | --version\n\ncommands:\n";
    for (const Command& c : kCommands) {
        std::string line = "  ";
        line += c.name;
        // Pads the two spaces and the name to 12 columns: "params" makes 8 characters and gets 4
        // blanks. The resize would also cut, so a name longer than 10 letters would lose its end.
        line.resize(12, ' ');
        out << line << c.summary << '\n';
    }
    out << "\nexit status: 0 success; 1 a device not supported, or with parse --strict a text\n"
           "that did not reach the record as sent; 2 a usage error or an input that cannot be\n"
           "read or is larger than "
        << SizeLimitText()
        << "; 3 out of memory, output that cannot be written, a\n"
           "loaded library of another release, or an internal error.\n"
           "'kestrova help <command>' describes one command.\n";
}

void PrintCommandHelp(const Command& command) {
    // An empty usage string, as version has, leaves out the separating space as well.
    Out() << "usage: kestrova " << command.name << (command.usage[0] != '\0' ? " " : "")
          << command.usage << '\n'
          << command.summary << '\n';
    if (command.details[0] != '\0') Out() << '\n' << command.details;
}

// Returns a pointer into the static table, or null for an unknown name. The help entry is not in
// that table, so Dispatch handles the name help separately.
const Command* FindCommand(std::string_view name) {
    for (const Command& c : kCommands) {
        if (name == c.name) return &c;
    }
    return nullptr;
}

int Dispatch(int argc, char** argv) {
    CheckOutputOpen();
    if (!LoadedLibraryMatches()) return kExitFailure;
    // This has to come before rest is formed: with argc 1, argc - 2 is negative and would turn
    // into a huge size.
    if (argc < 2) return UsageError("", "missing command");
    const std::string_view name = argv[1];
    const Args rest(argv + 2, static_cast<size_t>(argc - 2));
    // JSON, messages and explanations included, is the same in every locale.
    SetDisplayUtf8(!AsksFor(rest, "--json") && LocaleReadsUtf8());
    if (name == "-h" || name == "--help") {
        PrintUsage();
        return kExitOk;
    }
    if (name == "--version") return RunVersion(rest);
    if (name == "help") {
        if (AsksFor(rest, "--help")) {
            PrintCommandHelp(kHelp);
            return kExitOk;
        }
        // The version is asked for with an empty argument list, so that RunVersion does not get
        // the words meant for help.
        if (AsksFor(rest, "--version")) return RunVersion({});
        if (rest.empty()) {
            PrintUsage();
            return kExitOk;
        }
        if (rest.size() > 1) return UsageError("help", "help takes one command, or reasons");
        // The string_view makes this a comparison of characters; two plain char pointers would
        // compare by address.
        if (rest[0] == std::string_view("reasons")) return RunHelpReasons();
        const Command* c = rest[0] == std::string_view("help") ? &kHelp : FindCommand(rest[0]);
        if (c == nullptr) return UsageError("help", "unknown command " + Quoted(rest[0]));
        PrintCommandHelp(*c);
        return kExitOk;
    }
    const Command* c = FindCommand(name);
    if (c == nullptr) return UsageError("", "unknown command " + Quoted(name));
    // Help is tested before the version and before the command runs, so 'kestrova parse --strict
    // --help' prints help and reads no input. After a "--" the word is left to the command as an
    // operand.
    if (AsksFor(rest, "--help")) {
        PrintCommandHelp(*c);
        return kExitOk;
    }
    if (AsksFor(rest, "--version")) return RunVersion({});
    return c->run(rest);
}

}  // namespace

// Every path, failed or not, ends in the one FlushAll below. The handler for bad_alloc must stand
// before the one for std::exception, its base class, which would otherwise catch it and keep the
// half-written result.
int Main(int argc, char** argv) {
    int status;
    try {
        status = Dispatch(argc, argv);
    } catch (const std::bad_alloc&) {
        // The results of the inputs before are kept; the one that ran out
        // of memory has none.
        Out().DropPartial();
        // The partial result is cut off first: with 1200 bytes gathered and 900 of them marked by
        // EndInput, the last 300 go. Shrinking the buffer needs no new memory.
        Err() << "kestrova: out of memory\n";
        status = kExitFailure;
    } catch (const std::exception& e) {
        Err() << "kestrova: internal error: " << e.what() << '\n';
        status = kExitFailure;
    }
    // Short messages stay in the buffers until this call, even on a terminal. If standard output
    // cannot be written here, the process ends inside the flush and status is not returned.
    FlushAll();
    return status;
}

}  // namespace kestrova::cli

int main(int argc, char** argv) {
    return kestrova::cli::Main(argc, argv);
}
