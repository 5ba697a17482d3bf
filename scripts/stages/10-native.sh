#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The native build with warnings as errors, and the whole test suite
# (preset native, in out/native).
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${JOBS:-$(nproc)}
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
