// SPDX-License-Identifier: MIT
// version: the version of the library the tool loaded.
#include <cstdint>
#include <string>

#include "commands.hpp"
#include "kestrova.h"
#include "output.hpp"

namespace kestrova::cli {

int RunVersion(Args args) {
    if (!args.empty()) return UsageError("version", "version takes no options or arguments");
    uint8_t v[4] = {};
    Kestrova_GetVersionInfo(&v[0], &v[1], &v[2], &v[3]);
    Out() << "kestrova " << std::to_string(v[0]) << '.' << std::to_string(v[1]) << '.'
          << std::to_string(v[2]) << '.' << std::to_string(v[3]) << '\n';
    return kExitOk;
}

}  // namespace kestrova::cli
