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
# The .NET SDK is no Debian package, so setup.sh cannot install it. Without
# it the stages that need it are named and left out, except in CI, where
# they fail.
dotnet_stages="82-dotnet 90-release"
if ! command -v dotnet >/dev/null; then
  echo "test.sh: the .NET SDK (dotnet, 8 or later) is missing, which stages $dotnet_stages need." >&2
  echo "test.sh: install it from Microsoft's Debian 12 package feed (package dotnet-sdk-10.0, or dotnet-sdk-8.0):" >&2
  echo "test.sh:   https://learn.microsoft.com/dotnet/core/install/linux-debian" >&2
  if [ -n "${CI:-}" ]; then
    echo "test.sh: in CI every stage runs: failing." >&2
    exit 1
  fi
  kept=()
  for stage in "${stages[@]}"; do
    case " $dotnet_stages " in
      *" $(basename "$stage" .sh) "*) echo "=== stage $(basename "$stage" .sh) left out: no .NET SDK" ;;
      *) kept+=("$stage") ;;
    esac
  done
  stages=("${kept[@]}")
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
