// SPDX-License-Identifier: MIT
// What the parser is measured against: a widely used line parser doing
// the same job, and the floor that no two-pass parser can go below.
#pragma once

#include <cstddef>

#include "kestrova.h"

namespace kestrova_bench {

// Parses text with inih's ini_parse_string and a handler that recognises
// the same keys (per-channel suffixes included) and stores their values
// into info the ordinary way: strcmp on the key names, strtol for numbers,
// a bounded copy for text, strcmp on each flag-list token.
void ParseWithInih(const char* text, SysInfo* info);

// The floor: two passes over the bytes, each finding every line end with
// memchr and touching the first byte of every line. A parser that reads
// the text twice cannot do less; it must also find '=', trim and match.
size_t TwoPassLineScan(const char* text, size_t size);

}  // namespace kestrova_bench
