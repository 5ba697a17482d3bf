// SPDX-License-Identifier: MIT
// The tool's subcommands. Each takes the arguments after its name and
// returns the process exit status.
#pragma once

#include "exit_status.hpp"
#include "options.hpp"

namespace kestrova::cli {

struct Command {
    const char* name;
    const char* usage;    // one line: the arguments
    const char* summary;  // one line: what it does
    const char* details;  // further help text, may be empty
    int (*run)(Args args);
};

int RunMap(Args args);
int RunParams(Args args);
int RunModels(Args args);
int RunKeys(Args args);
int RunParse(Args args);
int RunVersion(Args args);
// help reasons: every reason code with its meaning.
int RunHelpReasons();

}  // namespace kestrova::cli
