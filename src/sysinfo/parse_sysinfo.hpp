// SPDX-License-Identifier: MIT
// The system-information parser.
#pragma once

#include "kestrova.h"

namespace kestrova {

// Parses text into *info: defaults first, then the model pass, then every
// other accepted key in text order. Allocates nothing.
void ParseSysInfo(const char* text, SysInfo* info);

}  // namespace kestrova
