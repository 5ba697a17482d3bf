// SPDX-License-Identifier: MIT
// The texts the benchmarks parse: the device texts shipped in bench/data, the
// pathological texts of about 1 MiB, and realistic texts of chosen sizes.
#pragma once

#include <cstddef>
#include <string>

namespace kestrova_bench {

inline constexpr size_t kPathologicalSize = size_t{1} << 20;

// Reads a text shipped in bench/data; exits with a message when it is
// missing, since every figure would be meaningless without it.
std::string LoadFixture(const char* file_name);

// One line of the given size with no terminator at all: the scanner must
// walk all of it to learn that it is too long, in both passes.
std::string MakeOneLine(size_t size);

// Nothing but line terminators (CR LF pairs): two empty lines every two
// bytes, the most lines a text of this size can hold.
std::string MakeTerminators(size_t size);

// Lines of the three flag-list keys packed with names up to the longest
// usable line, known names mixed with names no table holds.
std::string MakeFlagLists(size_t size);

// The given realistic text repeated and cut at a line end so that the
// result has at most size bytes (and at least one line).
std::string MakeSized(const std::string& pattern, size_t size);

}  // namespace kestrova_bench
