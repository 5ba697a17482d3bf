#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The native build with warnings as errors, and the whole test suite
# (preset native, in out/native).
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${JOBS:-$(nproc)}

# The sources are formatted as .clang-format says; the list names the files
# that are not. The files are git's tracked ones, or in the unpacked source
# archive, which has no git, the same files read from the folders.
unformatted=$(/usr/bin/python3 scripts/release/tree-files.py '*.c' '*.cpp' '*.h' '*.hpp' |
  xargs -0 clang-format --dry-run 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning:.*/\1/p' | sort -u)
if [ -n "$unformatted" ]; then
  echo "not formatted by clang-format (clang-format -i FILE...):" $unformatted >&2
  exit 1
fi
cmake --preset native
cmake --build --preset native -j"$jobs"
ctest --preset native -j"$jobs"

# Every test has a time limit, whichever CMakeLists.txt added it, so that a
# hang fails its test instead of stopping the run.
unlimited=$(ctest --test-dir out/native --show-only=json-v1 |
  jq -r '.tests[] | select([.properties[]? | select(.name == "TIMEOUT")] | length == 0) | .name')
if [ -n "$unlimited" ]; then
  echo "tests without a TIMEOUT:" $unlimited >&2
  exit 1
fi
