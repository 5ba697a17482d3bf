// SPDX-License-Identifier: MIT
#include "data_path.hpp"

#include <cstring>

namespace kestrova {
namespace {

// Unguarded by design: the host serialises the setter against every other
// path call, and readers may run together. Empty, as it starts (static
// storage is zeroed) and as an empty path leaves it, means no path.
char g_data_file_path[kDataFilePathSize];

}  // namespace

void SetDataFilePath(const char* path) {
    std::memset(g_data_file_path, 0, sizeof g_data_file_path);
    for (size_t i = 0; i + 1 < kDataFilePathSize && path[i] != '\0'; ++i) {
        g_data_file_path[i] = path[i];
    }
}

bool GetDataFilePath(char* buffer) {
    if (g_data_file_path[0] == '\0') return false;
    size_t i = 0;
    do {
        buffer[i] = g_data_file_path[i];
    } while (g_data_file_path[i++] != '\0');
    return true;
}

}  // namespace kestrova
