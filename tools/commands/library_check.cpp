// SPDX-License-Identifier: MIT
#include "library_check.hpp"

#include <cstdint>
#include <string>

#include "commands.hpp"
#include "kestrova.h"
#include "output.hpp"

namespace kestrova::cli {

bool LoadedLibraryMatches() {
    uint8_t v[4] = {};
    Kestrova_GetVersionInfo(&v[0], &v[1], &v[2], &v[3]);
    if (v[0] == KESTROVA_VERSION_MAJOR && v[1] == KESTROVA_VERSION_MINOR &&
        v[2] == KESTROVA_VERSION_PATCH && v[3] == KESTROVA_VERSION_BUILD) {
        return true;
    }
    Err() << "kestrova: the loaded libkestrova is " << std::to_string(v[0]) << '.'
          << std::to_string(v[1]) << '.' << std::to_string(v[2]) << '.' << std::to_string(v[3])
          << ", but this tool explains the rules of " KESTROVA_VERSION_STRING
          << "; run the tool of the library's own release\n";
    return false;
}

int Disagreement(std::string_view what) {
    Err() << "kestrova: internal error: the loaded libkestrova and the tool's own rules disagree "
             "on "
          << what << "; run the tool of the library's own build\n";
    return kExitFailure;
}

}  // namespace kestrova::cli
