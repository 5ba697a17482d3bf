// SPDX-License-Identifier: MIT
// The tool's exit statuses, which every layer may end with.
#pragma once

namespace kestrova::cli {

enum ExitStatus : int {
    kExitOk = 0,
    kExitUnsupported = 1,  // a device is not supported; parse --strict: a line skipped or refused
    kExitUsage = 2,        // a usage error, or an input that cannot be read or is too large
    kExitFailure = 3,      // out of memory, output that cannot be written, an internal error
};

}  // namespace kestrova::cli
