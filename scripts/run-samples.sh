#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up the machine, builds the library and the tool, and runs the tool on
# a few sample identification strings.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh base
build=build/samples
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" >/dev/null
kestrova="$build/tools/kestrova"

run() {
  echo "\$ kestrova $*"
  "$kestrova" "$@" || echo "(exit status $?)"
  echo
}
run version
run map QN5463-ABCDEFGHIJ
run map KD5063-1T-MOVA
run map KD5063-1TMOVA --explain
run map QN5463 --explain
run params KD5063-1K0001XY
run params --name KD81x3-BESK --json
while read -r sample; do
  run parse "$sample"
done < <(ls samples/*.txt 2>/dev/null)
