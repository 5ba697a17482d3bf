// SPDX-License-Identifier: MIT
// The defaults that every parse writes into the SysInfo record before it
// reads the text.
#pragma once

#include "kestrova.h"

namespace kestrova {

// Writes the fields that every parse resets; leaves every other byte of the
// record as the caller had it.
void InitSysInfoDefaults(SysInfo* record);

}  // namespace kestrova
