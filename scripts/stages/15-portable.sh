#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The plain byte-wise paths alone (KESTROVA_PORTABLE=ON, no vector or
# word-at-a-time fast path): the whole test suite natively (preset
# portable), then under AddressSanitizer and UndefinedBehaviorSanitizer
# (preset sanitize-portable). The 32-bit Windows build is the only other
# one that compiles these paths, and it runs them only under Wine.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${JOBS:-$(nproc)}
for preset in portable sanitize-portable; do
  echo "--- $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  ctest --preset "$preset" -j"$jobs"
done
