#!/usr/bin/env bash
# Builds the library as a host gets it (Release) with GCC's per-function
# stack usage and call graph, and prints for every export the deepest
# stack the library's own code can reach: a markdown table.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/stack}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc \
  -DKESTROVA_STACK_USAGE=ON -DKESTROVA_BUILD_TESTS=OFF -DKESTROVA_BUILD_TOOLS=OFF \
  -DKESTROVA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target kestrova >/dev/null
# The library calls through a pointer in two places only: the lookups call
# a family's copy routine (the export by friendly name inlines its lookup),
# the list export its allocator.
rules='Kestrova_GetParamForServerByFriendlyName|FindParamForServer:CopyFamily<'
rules+=';EnumerateFriendlyNames|FreeFriendlyNames:HeapAllocateZeroed|HeapRelease'
find "$build" -name '*.ci' -print0 | xargs -0 cat |
  awk -v indirect="$rules" -f scripts/stack-usage.awk
