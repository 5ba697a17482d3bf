// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

namespace kestrova {

inline constexpr size_t kDataFilePathSize = 260;  // 259 characters and a NUL

// The one path the library keeps for the host. It is never opened, tested
// or interpreted; it is only handed back.
void SetDataFilePath(const char* path);
// Copies the stored path and its terminator into buffer (260 bytes);
// false, with nothing written, while no path or only an empty one is stored.
bool GetDataFilePath(char* buffer);

}  // namespace kestrova
