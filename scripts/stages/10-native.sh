#!/usr/bin/env bash
# The native build with warnings as errors, and the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build/ci-native}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVA_WERROR=ON
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" -j"$(nproc)" --output-on-failure
