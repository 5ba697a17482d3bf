// kestrova: asks the library what a video device is and how to address it.
#include <cstdio>
#include <string>
#include <string_view>

#include "commands.hpp"

namespace kestrova::cli {
namespace {

constexpr Command kCommands[] = {
    {"map", "ID [--explain]", "print the friendly name an identification string maps to",
     "  --explain   say why the string is or is not supported: its length against the\n"
     "              thresholds, the table row that decided, the family it reaches\n",
     RunMap},
    {"params", "ID [--json] | --name NAME [--json]",
     "print the parameter record of a device's family",
     "  ID          a device's identification string (as Kestrova_GetParamForServer)\n"
     "  --name NAME look up a friendly name (as Kestrova_GetParamForServerByFriendlyName)\n"
     "  --json      print the record as JSON\n",
     RunParams},
    {"models", "[--json]", "list every supported friendly name with its family",
     "  --json      print the list as JSON\n", RunModels},
    {"parse", "[FILE|-] [--json] [--explain]",
     "parse a device's system-information text as Kestrova_ParseSysInfo does",
     "  FILE        the text (key=value lines); none or - reads standard input\n"
     "  --json      print the record as JSON\n"
     "  --explain   say for every line what the parser did: the key row that took it,\n"
     "              with its channel and preset, the value stored, or why it was skipped\n",
     RunParse},
    {"version", "", "print the version of the library the tool loaded", "", RunVersion},
};

void PrintUsage() {
    std::printf(
        "usage: kestrova <command> [arguments]\n"
        "       kestrova --version | --help\n\ncommands:\n");
    for (const Command& c : kCommands) std::printf("  %-9s %s\n", c.name, c.summary);
    std::printf(
        "\nexit status: 0 success, 1 device not supported, 2 usage error\n"
        "'kestrova <command> --help' describes one command.\n");
}

}  // namespace

void PrintCommandHelp(const Command& command) {
    std::printf("usage: kestrova %s %s\n%s\n", command.name, command.usage, command.summary);
    if (command.details[0] != '\0') std::printf("\n%s", command.details);
}

int Main(int argc, char** argv) {
    if (argc < 2) return UsageError("", "missing command");
    const std::string_view name = argv[1];
    if (name == "-h" || name == "--help" || name == "help") {
        PrintUsage();
        return kExitOk;
    }
    if (name == "--version") return RunVersion({});
    for (const Command& c : kCommands) {
        if (name != c.name) continue;
        const Args args(argv + 2, static_cast<size_t>(argc - 2));
        if (WantsHelp(args)) {
            PrintCommandHelp(c);
            return kExitOk;
        }
        return c.run(args);
    }
    return UsageError("", "unknown command '" + std::string(name) + "'");
}

}  // namespace kestrova::cli

int main(int argc, char** argv) {
    return kestrova::cli::Main(argc, argv);
}
