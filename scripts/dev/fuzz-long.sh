#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Long local fuzz sessions: every target (or those named) for SECONDS each,
# all at once on every core, with a corpus that grows from one run to the
# next in build/fuzz-corpus/<target>. Not run by CI.
#
# usage: scripts/dev/fuzz-long.sh [SECONDS] [TARGET...]   (default 1800 seconds)
#
# To fold what a long run found back into the committed seeds, keep them
# few: `out/fuzz/fuzz/fuzz_<target> -merge=1 NEWDIR build/fuzz-corpus/<target>`
# gives a minimal set, of which only small, telling inputs are worth adding.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-1800}
[ $# -gt 0 ] && shift
exec bash scripts/dev/fuzz.sh --seconds "$seconds" --workers max --corpus build/fuzz-corpus "$@"
