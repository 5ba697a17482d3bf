#!/usr/bin/env bash
# The kestrova tool: exit statuses, messages and what it prints.
# usage: tool_test.sh KESTROVA_BINARY FIXTURE_DIR
set -u
kestrova=$1
fixtures=$2
failures=0
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

# expect STATUS ARGS...: runs the tool, checks its exit status.
expect() {
  local want=$1
  shift
  "$kestrova" "$@" >"$out" 2>"$err"
  local got=$?
  if [ "$got" -ne "$want" ]; then
    echo "FAIL: kestrova $* exited $got, expected $want"
    sed 's/^/  stderr: /' "$err"
    failures=$((failures + 1))
    return 1
  fi
}

# has FILE TEXT: the last run printed TEXT (a fixed string) to FILE.
has() {
  if ! grep -qF -- "$2" "$1"; then
    echo "FAIL: expected '$2' in output of the last run"
    sed 's/^/  | /' "$1"
    failures=$((failures + 1))
  fi
}

# golden NAME ARGS...: stdout equals the fixture NAME.
golden() {
  local name=$1
  shift
  expect 0 "$@" && if ! diff -u "$fixtures/$name" "$out"; then
    echo "FAIL: kestrova $* differs from $name"
    failures=$((failures + 1))
  fi
}

expect 0 version && has "$out" "kestrova 4.2.0.2"
expect 0 --version && has "$out" "4.2.0.2"
expect 0 --help && has "$out" "usage: kestrova"
for cmd in map params models version; do
  expect 0 "$cmd" --help && has "$out" "usage: kestrova $cmd"
done

expect 0 map KD5063-1T-MOVA && has "$out" "QN8167-MOVA"
expect 1 map QN5463 && has "$err" "not a supported device"
expect 1 map "" 
expect 0 map KD5063-1KABCDEFG --explain
has "$out" 'prefix row 1 "KD5063-1K" matches'
has "$out" "family QN8163"
expect 1 map QN5463 --explain && has "$out" "too short for a friendly name"
expect 1 map QN816X-ABCDEF --explain && has "$out" "no friendly name begins it"
expect 0 map KD21x8-ABCDE --explain && has "$out" 'friendly-name row 41 "KD21x8"'

golden params-qn5463.txt params QN5463-0123456789
golden params-besk.json params --name KD81x3-BESK --json
expect 1 params QN5463 && has "$err" "not a supported device"
expect 1 params --name QN816X && has "$err" "not a supported friendly name"

expect 0 models
# As many names as the header's count of supported friendly names.
name_count=$(sed -n 's/^#define KESTROVA_FRIENDLY_NAME_COUNT \([0-9]*\).*/\1/p' "$fixtures/../../include/kestrova.h")
[ -n "$name_count" ] && [ "$(wc -l <"$out")" -eq "$name_count" ] ||
  { echo "FAIL: models lists $(wc -l <"$out") names, not ${name_count:-?}"; failures=$((failures + 1)); }
has "$out" "KD4066         KD41x8"
expect 0 models --json && has "$out" '{"FriendlyName": "KD81x3-BESK", "Family": "KD4066"},'

# Usage errors: status 2 and one line on stderr that says what was wrong.
usage() {
  expect 2 "$@" || return
  [ "$(wc -l <"$err")" -eq 1 ] || { echo "FAIL: kestrova $* printed $(wc -l <"$err") lines on stderr"; failures=$((failures + 1)); }
}
usage
usage frobnicate
usage map
usage map A B
usage map --bogus X
usage params
usage params X --name Y
usage params --name
usage models extra
usage version extra

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "tool: all checks passed"
