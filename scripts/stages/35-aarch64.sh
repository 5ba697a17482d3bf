#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The 64-bit ARM build: the library, the tool and the whole test suite
# cross-built with Debian's aarch64 compiler and warnings as errors, and run
# under qemu's user-mode emulator, golden data and document examples
# included (preset aarch64); then once more with the plain byte-wise paths
# alone (preset aarch64-portable). Unlike x86-64, the target has no SSE2
# and a plain char is unsigned there.
set -euo pipefail
cd "$(dirname "$0")/../.."

sysroot=/usr/aarch64-linux-gnu
for need in aarch64-linux-gnu-g++ qemu-aarch64 aarch64-linux-gnu-readelf; do
  command -v "$need" >/dev/null ||
    { echo "35-aarch64: $need is missing (scripts/packages/cross.txt)" >&2; exit 1; }
done
[ -e "$sysroot/lib/ld-linux-aarch64.so.1" ] ||
  { echo "35-aarch64: no aarch64 loader in $sysroot (scripts/packages/cross.txt)" >&2; exit 1; }

jobs=${JOBS:-$(nproc)}
for preset in aarch64 aarch64-portable; do
  build=out/$preset
  echo "--- $preset"
  start=$SECONDS
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  echo "built in $((SECONDS - start)) s"

  # What was built is ARM code, and the tests run it under the emulator.
  for file in "$build"/libkestrova.so.4 "$build"/tools/kestrova; do
    machine=$(aarch64-linux-gnu-readelf -h "$file" | sed -n 's/^ *Machine: *//p')
    [ "$machine" = AArch64 ] || { echo "35-aarch64: $file is built for '$machine'" >&2; exit 1; }
  done
  grep -q qemu-aarch64 "$build/tests/CTestTestfile.cmake" ||
    { echo "35-aarch64: $build has no emulator for its tests" >&2; exit 1; }
  # The tests that compare with the source tree's golden files and the
  # shell-driven tests of the tool are part of the cross suite too.
  listed=$(ctest --test-dir "$build" -N)
  for test in model_tables_golden models_doc_current system_information_doc_current \
              tool_test parse_tool_test tool_golden_test doc_examples c_host_test; do
    grep -qE "Test +#[0-9]+: $test\$" <<<"$listed" ||
      { echo "35-aarch64: the suite of $build lacks $test" >&2; exit 1; }
  done

  start=$SECONDS
  ctest --preset "$preset" -j"$jobs"
  echo "tests run in $((SECONDS - start)) s"
done
