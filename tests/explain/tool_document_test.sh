#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The tool prints the explanation library's documents: for every sample
# text and golden fixture, for texts with a NUL, a byte-order mark and
# nothing at all, and for 300 random texts of every kind of line, 'kestrova parse --json --explain -' is {"input": "-", and
# the library's members; for identification strings, 'kestrova map --json
# --explain ID' likewise.
#   tool_document_test.sh KESTROVA PRINT_DOCUMENT SOURCE_DIR WRITE_RANDOM_TEXTS
set -uo pipefail
kestrova=$1 print=$2 src=$3 random=$4
failures=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# same WHAT TOOL_OUTPUT LIBRARY_DOCUMENT INPUT_JSON
same() {
  local expected
  expected='{"input": '$4', '$(tail -c +2 "$3")
  if [ "$(cat "$2")" != "$expected" ]; then
    echo "FAIL: the tool's document of $1 is not the library's"
    diff <(cat "$2") <(printf '%s\n' "$expected") | head -5
    failures=$((failures + 1))
  fi
}

printf 'Model=QN8163\nHostName=a\0b\n' >"$tmp/nul.txt"
printf '\xef\xbb\xbfModel=QN8163\r\nLocation=x\r\n' >"$tmp/bom.txt"
: >"$tmp/empty.txt"
mkdir "$tmp/random"
"$random" "$tmp/random" 300 20270103 || { echo "FAIL: no random texts"; exit 1; }
count=0
for text in "$src"/samples/*.txt "$src"/tests/tool/golden/*.txt "$tmp"/*.txt "$tmp"/random/*.txt; do
  "$kestrova" parse --json --explain - <"$text" >"$tmp/tool.json" 2>/dev/null
  "$print" <"$text" >"$tmp/library.json" || { echo "FAIL: the library refused $text"; failures=$((failures + 1)); continue; }
  same "$text" "$tmp/tool.json" "$tmp/library.json" '"-"'
  count=$((count + 1))
done
[ "$count" -ge 300 ] || { echo "FAIL: only $count texts were compared"; failures=$((failures + 1)); }
while IFS= read -r id; do
  [ -n "$id" ] || continue
  "$kestrova" map --json --explain "$id" >"$tmp/tool.json" 2>/dev/null
  "$print" --id "$id" >"$tmp/library.json" || { echo "FAIL: the library refused $id"; failures=$((failures + 1)); continue; }
  quoted=$(printf '%s' "$id" | sed 's/\\/\\\\/g; s/"/\\"/g')
  same "$id" "$tmp/tool.json" "$tmp/library.json" "\"$quoted\""
done <"$src/tests/tool/golden/map.ids"
exit $((failures != 0))
