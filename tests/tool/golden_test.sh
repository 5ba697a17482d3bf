#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Golden files: one small text for each common mistake, with what
# 'kestrova parse --explain' says about it (NAME.txt -> NAME.explain), four
# in JSON (refused-values.json, did-you-mean.json, channel-forms.json,
# unknown-flag-names.json),
# identification strings with what 'kestrova map --explain' says (map.ids ->
# map.explain), the reason codes with their meanings (reasons.help), and
# the keys with their forms and flag names (keys.list, keys.json).
#   golden_test.sh KESTROVA GOLDEN_DIR       compare
#   UPDATE=1 golden_test.sh KESTROVA DIR     rewrite the expected files
set -uo pipefail
kestrova=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$2" || exit 2
failures=0
out=$(mktemp)
trap 'rm -f "$out"' EXIT

# check EXPECTED WANT_STATUS ARGS...: stdout of the tool equals EXPECTED.
check() {
  local expected=$1 want=$2
  shift 2
  "$kestrova" "$@" >"$out" 2>/dev/null
  local got=$?
  if [ "$got" -ne "$want" ]; then
    echo "FAIL: kestrova $* exited $got, expected $want"
    failures=$((failures + 1))
  fi
  if [ "${UPDATE:-0}" = 1 ]; then
    cp "$out" "$expected"
  elif ! diff -u "$expected" "$out"; then
    echo "FAIL: kestrova $* differs from $expected"
    failures=$((failures + 1))
  fi
}

for text in *.txt; do
  name=${text%.txt}
  check "$name.explain" 0 parse --explain "$text"
  # Every fixture holds a mistake, which --strict turns into status 1.
  "$kestrova" parse --strict "$text" >/dev/null 2>&1
  [ $? -eq 1 ] || { echo "FAIL: parse --strict $text does not exit 1"; failures=$((failures + 1)); }
done
check refused-values.json 0 parse --json --explain refused-values.txt
check did-you-mean.json 0 parse --json --explain did-you-mean.txt
check channel-forms.json 0 parse --json --explain channel-forms.txt
check unknown-flag-names.json 0 parse --json --explain unknown-flag-names.txt
check reasons.help 0 help reasons
check keys.list 0 keys
check keys.json 0 keys --json
check map.explain 1 map --explain - <map.ids

# Every reason code, as 'kestrova help reasons' lists them from the table
# that the messages use, stands once in the man page.
codes=$("$kestrova" help reasons | sed -n 's/^  \([a-z][a-z-]*\)  .*/\1/p')
[ "$(wc -w <<<"$codes")" -ge 28 ] || { echo "FAIL: the reason codes were not found"; failures=$((failures + 1)); }
for code in $codes; do
  [ "$(grep -cx "\.B ${code//-/\\\\-}" "$root/docs/kestrova.1")" -eq 1 ] ||
    { echo "FAIL: the man page lacks the reason code $code, or has it twice"; failures=$((failures + 1)); }
done

if [ "$failures" -ne 0 ]; then
  echo "$failures golden failures"
  exit 1
fi
echo "golden tool tests passed"
