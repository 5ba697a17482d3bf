#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Line and branch coverage of src/ by the whole test suite (gcc --coverage,
# unoptimised), printed by gcovr: a summary, then each file with the lines
# and branches that no test reaches.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=out/coverage
jobs=${JOBS:-$(nproc)}
# The preset builds with GCC, unoptimised, with atomic counters: the
# concurrency test runs the library on many threads.
cmake --preset coverage >/dev/null
cmake --build --preset coverage -j"$jobs"
# Counts from an earlier run would add to this one's.
find "$build" -name '*.gcda' -delete
# A failing test fails the stage, after the report.
status=0
ctest --preset coverage -j"$jobs" || status=$?

# CMake's compiler checks were built with the flags too; they are no test.
find "$build/CMakeFiles" -name '*.gcno' -path '*CompilerId*' -delete

# Branches that only exception handling or the compiler's own bookkeeping
# could take are left out; every other branch of the library counts.
gcovr_args=(--root . --object-directory "$build" --filter 'src/'
            --exclude-unreachable-branches --exclude-throw-branches)
echo "--- lines of src/ that no test reaches"
gcovr "${gcovr_args[@]}" --txt
echo "--- branches of src/ that no test takes"
gcovr "${gcovr_args[@]}" --txt --branches
# The summary alone; gcovr replaces the file it is given, so it gets one of
# the build's own rather than /dev/null.
gcovr "${gcovr_args[@]}" --print-summary --output "$build/coverage.txt"
exit "$status"
