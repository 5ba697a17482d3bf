#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A bounded fuzz session of every target on top of its seed corpus (about a
# minute each, all at once); fails on any crash. FUZZ_SECONDS changes the time.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec bash scripts/dev/fuzz.sh --seconds "${FUZZ_SECONDS:-60}"
