#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every fast path's block names the tests that hold it equal to the plain
# path ("Held equal to it by Suite.TestName and Suite.Other."). Each name in
# src/ and tools/ must be a GoogleTest case (each is a CTest test) of a file
# under tests/ that a CMakeLists.txt there builds, and each block must name
# at least one (or, for a script test, its CTest name and the case's
# comment), so a renamed or removed test cannot leave a fast path
# unguarded in silence. Run by the held_equal_names test.
set -euo pipefail
cd "$(dirname "$0")/../.."
failures=0
# Each block: from its "Held equal" line to the line that ends the sentence,
# one block a line, as FILE:LINE<TAB>text.
blocks=$(grep -rn --include='*.cpp' --include='*.hpp' --include='*.h' --include='*.c' \
  -A6 'Held equal to' src tools | awk '
  /Held equal to/ { if (text != "") print where "\t" text
                 split($0, at, ":"); where = at[1] ":" at[2]; text = ""; open = 1 }
  open { line = $0; sub(/^[^:]*[:-][0-9]+[:-]/, "", line); sub(/^[ \t]*\/\/[ \t]*/, "", line)
         text = text " " line; if (line ~ /\.$/) { print where "\t" text; text = ""; open = 0 } }
  END { if (text != "") print where "\t" text }')
if [ -z "$blocks" ]; then
  echo "held-equal-names: no \"Held equal\" block found in src/ or tools/" >&2
  exit 1
fi
while IFS=$'\t' read -r where text; do
  # A script test names its case: 'by parse_tool_test, its case "fast
  # entries".' The test must be one that a CMakeLists.txt adds, and the case
  # a comment of a script under tests/ that begins with its words.
  if [[ $text =~ by\ ([a-z0-9_]+),\ its\ case\ \"([^\"]+)\" ]]; then
    test=${BASH_REMATCH[1]}
    words=${BASH_REMATCH[2]}
    if ! grep -rqE --include=CMakeLists.txt "add_test\(NAME $test( |$)" tests ||
      ! grep -rqF --include='*.sh' "# $words" tests; then
      echo "$where: names the case \"$words\" of $test, which is no test that tests/ holds"
      failures=$((failures + 1))
    fi
    continue
  fi
  names=$(grep -oE '[A-Z][A-Za-z0-9_]*\.[A-Z][A-Za-z0-9_]*' <<<"$text" || true)
  if [ -z "$names" ]; then
    echo "$where: the \"Held equal\" block names no test"
    failures=$((failures + 1))
    continue
  fi
  for name in $names; do
    suite=${name%%.*}
    case=${name#*.}
    found=0
    for file in $(grep -rlE --include='*.cpp' "^TEST(_F|_P)?\($suite, *$case\)" tests || true); do
      grep -rqE --include=CMakeLists.txt "[ (/]$(basename "$file")([ )]|$)" tests && found=1
    done
    if [ "$found" = 0 ]; then
      echo "$where: names $name, which is no test that tests/CMakeLists.txt builds"
      failures=$((failures + 1))
    fi
  done
done <<<"$blocks"
if [ "$failures" -gt 0 ]; then
  echo "held-equal-names: $failures name(s) of no test" >&2
  exit 1
fi
echo "held-equal-names: $(wc -l <<<"$blocks") fast-path blocks, every test they name exists"
