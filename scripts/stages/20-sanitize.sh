#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The whole test suite under AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer (part of ASan on Linux), then the concurrency test under
# ThreadSanitizer (presets sanitize and thread; their test presets set the
# sanitizers' options). Any report fails the test that made it.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${JOBS:-$(nproc)}
for preset in sanitize thread; do
  echo "--- $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  ctest --preset "$preset" -j"$jobs"
done
