#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The benchmarks build (Release, warnings as errors) and every one of them
# runs for a few iterations; the ratio table is printed, and no time is
# judged: CI machines are too noisy for that. Then the same program, built
# with AddressSanitizer and UndefinedBehaviorSanitizer (preset
# bench-sanitize), runs each benchmark once more, so that a fault in the
# benchmarks' own code cannot hide behind figures that look plausible.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/dev/bench.sh --smoke

asan=out/bench-sanitize
cmake --preset bench-sanitize >/dev/null
cmake --build --preset bench-sanitize -j"${JOBS:-$(nproc)}" >/dev/null
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$asan/bench/kestrova_bench" --benchmark_min_time=0.001 >"$asan/console.txt"
echo "benchmarks under AddressSanitizer and UndefinedBehaviorSanitizer: $(grep -c -E '^(Kestrova|Ref)_' "$asan/console.txt") run, no report"
