// SPDX-License-Identifier: MIT
// The tool's subcommands. Each takes the arguments after its name and
// returns the process exit status.
#pragma once

#include "options.hpp"

namespace kestrova::cli {

enum ExitStatus : int {
    kExitOk = 0,
    kExitUnsupported = 1,  // a device is not supported; parse --strict: a line skipped or refused
    kExitUsage = 2,        // a usage error, or an input that cannot be read or is too large
    kExitFailure = 3,      // out of memory, output that cannot be written, an internal error
};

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

}  // namespace kestrova::cli
