#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the library as a host gets it (Release) with GCC's per-function
# stack usage and call graph, and prints for every export the deepest
# stack the library's own code can reach: a markdown table. Builds in
# out/stack-usage (preset stack-usage).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=out/stack-usage
cmake --preset stack-usage >/dev/null
cmake --build --preset stack-usage -j"${JOBS:-$(nproc)}" >/dev/null
# The library calls through a pointer in two places only: the lookups call
# a family's copy routine (the export by friendly name inlines its lookup),
# the list export its allocator.
rules='Kestrova_GetParamForServerByFriendlyName|FindParamForServer:CopyFamily<'
rules+=';EnumerateFriendlyNames|FreeFriendlyNames:HeapAllocateZeroed|HeapRelease'
find "$build" -name '*.ci' -print0 | xargs -0 cat |
  awk -v indirect="$rules" -f scripts/dev/stack-usage.awk
