// SPDX-License-Identifier: MIT
// Helpers shared by the test programs.
#pragma once

#include <cstring>
#include <string>

#include "kestrova.h"

namespace kestrova::test {

// A record filled with one byte value, to see which bytes a call wrote.
template <typename Record>
Record Filled(unsigned char byte) {
    Record r;
    std::memset(&r, byte, sizeof r);
    return r;
}

template <typename Record>
bool SameBytes(const Record& a, const Record& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The text of a fixed-width field up to its first NUL.
template <size_t N>
std::string Text(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

}  // namespace kestrova::test
