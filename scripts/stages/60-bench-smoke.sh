#!/usr/bin/env bash
# The benchmarks build (Release, warnings as errors) and every one of them
# runs for a few iterations; the ratio table is printed, and no time is
# judged: CI machines are too noisy for that.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${BUILD_DIR:-build/ci-bench} bash scripts/bench.sh --smoke
