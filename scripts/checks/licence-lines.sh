#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every source and build file of the tree carries the licence line
# "SPDX-License-Identifier: MIT" in its own comment syntax, after a #! line
# or an XML declaration. `scripts/checks/licence-lines.sh` lists the tracked files that
# lack it and fails; `--add` writes it into them. The tracked files are
# git's, or in the unpacked source archive the same files read from the
# folders (scripts/release/tree-files.py).
set -euo pipefail
cd "$(dirname "$0")/../.."
add=0
[ "${1:-}" = --add ] && add=1
tag='SPDX-License-Identifier: MIT'
missing=0
while IFS= read -r -d '' f; do
  [ -f "$f" ] || continue
  case "$f" in
    samples/* | bench/data/* | fuzz/corpus/* | fuzz/regressions/* | tests/tool/golden/* | tests/golden/model_tables.txt) continue ;;
  esac
  case "$f" in
    *.c | *.cpp | *.hpp | *.cs | *.rc) line="// $tag" ;;
    *.h | *.map) line="/* $tag */" ;;
    *.def) line="; $tag" ;;
    *.csproj | *.dll.config) line="<!-- $tag -->" ;;
    *.sh | *.bash | .ci/run | *.cmake | CMakeLists.txt | */CMakeLists.txt | *.py | *.awk | *.in | \
      Makefile | */Makefile | *.toml) line="# $tag" ;;
    *) continue ;;
  esac
  grep -q "$tag" "$f" && continue
  if [ "$add" = 0 ]; then
    echo "no licence line: $f"
    missing=$((missing + 1))
    continue
  fi
  tmp=$(mktemp)
  if head -n1 "$f" | grep -q '^#!\|^<?xml'; then
    { head -n1 "$f"; echo "$line"; tail -n +2 "$f"; } >"$tmp"
  else
    { echo "$line"; cat "$f"; } >"$tmp"
  fi
  chmod --reference="$f" "$tmp"
  mv "$tmp" "$f"
  echo "added the licence line to $f"
done < <(/usr/bin/python3 scripts/release/tree-files.py)
if [ "$missing" -ne 0 ]; then
  echo "$missing files lack the licence line; scripts/checks/licence-lines.sh --add writes it" >&2
  exit 1
fi
