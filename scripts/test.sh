#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Sets up a fresh Debian 12 machine and runs every test stage: each script
# in scripts/stages/ in name order. STAGES="10-native 30-windows" runs a
# subset.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

stages=()
if [ -n "${STAGES:-}" ]; then
  for s in $STAGES; do stages+=("scripts/stages/$s.sh"); done
else
  stages=(scripts/stages/*.sh)
fi
failed=()
for stage in "${stages[@]}"; do
  name=$(basename "$stage" .sh)
  echo "=== stage $name"
  start=$SECONDS
  if bash "$stage"; then
    echo "=== stage $name passed ($((SECONDS - start)) s)"
  else
    echo "=== stage $name FAILED ($((SECONDS - start)) s)"
    failed+=("$name")
  fi
done
echo "stages: $((${#stages[@]} - ${#failed[@]})) passed, ${#failed[@]} failed"
if [ ${#failed[@]} -ne 0 ]; then
  echo "failed stages: ${failed[*]}"
  exit 1
fi
