#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The kestrova tool: exit statuses, messages and what it prints, several
# inputs, arguments, output that cannot be written, and a tool run against
# another build of the library.
# usage: tool_test.sh KESTROVA_BINARY FIXTURE_DIR [OTHER_VERSION_LIB OTHER_RULES_LIB]
set -u
kestrova=$1
fixtures=$2
other_version=${3:-}
other_rules=${4:-}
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

# The version, from the four parts in the header; the other release is the
# next minor one (tool/other_library.c).
version=$(bash "$fixtures/../../scripts/version.sh")
IFS=. read -r major minor _ <<<"$version"
other_release=$major.$((minor + 1)).0.0
expect 0 version && has "$out" "kestrova $version"
expect 0 --version && has "$out" "$version"
expect 0 --help && has "$out" "usage: kestrova"
for cmd in map params models keys parse version; do
  expect 0 "$cmd" --help && has "$out" "usage: kestrova $cmd"
  cp "$out" "$out.help"
  # 'kestrova help CMD' is 'kestrova CMD --help'; --version works everywhere.
  expect 0 help "$cmd" && cmp -s "$out" "$out.help" || { echo "FAIL: help $cmd differs"; failures=$((failures + 1)); }
  expect 0 "$cmd" --version && has "$out" "kestrova $version"
done
rm -f "$out.help"
# A command's help: its usage, its summary, and its details after an empty
# line when it has any.
expect 0 help version && [ "$(cat "$out")" = "usage: kestrova version
print the version of the library the tool loaded" ] || { echo "FAIL: help version: $(cat "$out")"; failures=$((failures + 1)); }
expect 0 help models && [ "$(sed -n 3,4p "$out")" = "
  Friendly names are the first characters of what a device reports, not" ] || { echo "FAIL: help models: $(cat "$out")"; failures=$((failures + 1)); }
expect 0 help && has "$out" "usage: kestrova"
# Its exit statuses, every cause the man page gives them.
[ "$(sed -n '/^exit status:/,/^$/p' "$out")" = "exit status: 0 success; 1 a device not supported, or with parse --strict a text
that did not reach the record as sent; 2 a usage error or an input that cannot be
read or is larger than 64 MiB; 3 out of memory, output that cannot be written, a
loaded library of another release, or an internal error.
'kestrova help <command>' describes one command." ] || { echo "FAIL: help's exit statuses: $(cat "$out")"; failures=$((failures + 1)); }
expect 0 help --help && has "$out" "usage: kestrova help [COMMAND | reasons]"
cp "$out" "$out.help"
expect 0 help help && cmp -s "$out" "$out.help" || { echo "FAIL: help help differs from help --help"; failures=$((failures + 1)); }
rm -f "$out.help"
# Each command's headings in the man page name every option of its usage.
page=$fixtures/../../docs/kestrova.1
for cmd in map params models keys parse version; do
  expect 0 "$cmd" --help || continue
  heading=$(grep -E "^\.B[RI]? \"?$cmd( |\"|\$)" "$page" | sed 's/\\-/-/g')
  [ -n "$heading" ] || { echo "FAIL: the man page has no heading for $cmd"; failures=$((failures + 1)); }
  for opt in $(head -1 "$out" | grep -oE -- '(^| |\[)-{1,2}[a-z0-9][a-z0-9-]*' | tr -d ' ['); do
    grep -qF -- "$opt" <<<"$heading" ||
      { echo "FAIL: the man page's heading of $cmd lacks $opt: $heading"; failures=$((failures + 1)); }
  done
done
expect 0 help --version && has "$out" "kestrova $version"
expect 0 keys && has "$out" "StreamingProtocol"
has "$out" "RTSP_RTP_MCAST (2048)"
has "$out" "CapVersion             version (up to 4 digits: 0102 is 1.2)   -1       CapVersion"
has "$out" "MotionDetectionMethod  integer (digits 0 to 9 alone)           1        MotionDetectionMethod"
[ "$(grep -c '^[A-Z][A-Za-z]* \{2,\}' "$out")" -eq 17 ] || { echo "FAIL: keys does not list 17 keys"; failures=$((failures + 1)); }

expect 0 map KD5063-1T-MOVA && has "$out" "QN8167-MOVA"
expect 1 map QN5463 && has "$err" "not a supported device"
has "$err" "'kestrova map --explain' says why"
expect 1 map "" 
expect 0 map KD5063-1KABCDEFG --explain
has "$out" 'it begins with the long code "KD5063-1K", which stands for the model QN8163'
has "$out" "of the family QN8163"
expect 1 map QN5463 --explain && has "$out" "an identification string has at least 11 characters"
expect 1 map QN816X-ABCDEF --explain && has "$out" "no friendly name and no long code begins it"
expect 0 map KD21x8-ABCDE --explain && has "$out" 'it begins with the friendly name "KD21x8"'
grep -E 'row [0-9]' "$out" && { echo "FAIL: map --explain names table rows"; failures=$((failures + 1)); }

# Several identification strings: each result names its input; the status
# is 1 when any is not supported, each reported on a line of its own.
expect 1 map QN5463-0123456789 QN5463 KD5063-1T-MOVA
[ "$(cat "$out")" = "$(printf 'QN5463-0123456789\tQN5463-0123\nQN5463\t\nKD5063-1T-MOVA\tQN8167-MOVA')" ] ||
  { echo "FAIL: map: one line per input, in their order"; cat "$out"; failures=$((failures + 1)); }
[ "$(wc -l <"$err")" -eq 1 ] || { echo "FAIL: map: one line per unsupported string"; failures=$((failures + 1)); }
# From standard input: CR LF tolerated, empty lines skipped.
printf 'QN5463-0123456789\r\n\nKD5063-1T-MOVA\n\nQN5463-ABCDEFGH' >"$out.ids"
expect 0 map - <"$out.ids"
[ "$(cat "$out")" = "$(printf 'QN5463-0123456789\tQN5463-0123\nKD5063-1T-MOVA\tQN8167-MOVA\nQN5463-ABCDEFGH\tQN5463-ABCD')" ] ||
  { echo "FAIL: map - over standard input"; cat "$out"; failures=$((failures + 1)); }
expect 0 map --json - <"$out.ids"
[ "$(wc -l <"$out")" -eq 3 ] || { echo "FAIL: map --json: one line per input"; failures=$((failures + 1)); }
has "$out" '{"input": "KD5063-1T-MOVA", "schema_version": 1, "supported": true, "FriendlyName": "QN8167-MOVA", "reason": "long-code", "family": "QN816X", "long_code": {"code": "KD5063-1T", "stands_for": "QN8167"}}'
expect 0 params - <"$out.ids" && has "$out" "==> KD5063-1T-MOVA <=="
# The blocks in their order, an empty line before each but the first.
expect 1 params QN5463-0123456789 QN5463 KD5063-1T-MOVA
[ "$(grep -B1 '^==> ' "$out" | grep -vx -- --)" = "$(printf '==> QN5463-0123456789 <==\n\n==> QN5463 <==\n\n==> KD5063-1T-MOVA <==')" ] ||
  { echo "FAIL: params: an empty line between the blocks"; cat "$out"; failures=$((failures + 1)); }
expect 0 params --json - <"$out.ids"
[ "$(wc -l <"$out")" -eq 3 ] || { echo "FAIL: params --json: one line per input"; failures=$((failures + 1)); }
# Every line end a device or an editor writes: LF, CR LF and a lone CR,
# also one at a read's edge; lines of blanks alone are skipped like empty
# ones, while blanks around a string stay part of it.
ends_want=$(printf 'QN5463-0123456789\tQN5463-0123\nKD5063-1T-MOVA\tQN8167-MOVA\nQN5463-ABCDEFGH\tQN5463-ABCD')
for ids in 'QN5463-0123456789\rKD5063-1T-MOVA\rQN5463-ABCDEFGH\r' \
  'QN5463-0123456789\r\rKD5063-1T-MOVA\r\n\r\nQN5463-ABCDEFGH' \
  'QN5463-0123456789\n \n\t\n \t \r\nKD5063-1T-MOVA\rQN5463-ABCDEFGH\n'; do
  printf "$ids" >"$out.ids"
  expect 0 map - <"$out.ids"
  [ "$(cat "$out")" = "$ends_want" ] || { echo "FAIL: map - over $ids"; cat "$out"; failures=$((failures + 1)); }
  expect 0 params - <"$out.ids"
  [ "$(grep -c '^==> ' "$out")" -eq 3 ] || { echo "FAIL: params - over $ids"; failures=$((failures + 1)); }
done
# A read takes 256 KiB: here its last byte is a CR, the next one's first an LF.
{ head -c 262126 /dev/zero | tr '\0' '\n'; printf 'QN5463-0123456789\r\nKD5063-1T-MOVA\r'; } >"$out.ids"
expect 0 map - <"$out.ids"
[ "$(cat "$out")" = "$(printf 'QN5463-0123456789\tQN5463-0123\nKD5063-1T-MOVA\tQN8167-MOVA')" ] ||
  { echo "FAIL: map - with a CR LF across two reads"; cat "$out"; failures=$((failures + 1)); }
printf ' QN5463-0123456789 \n' | "$kestrova" map - >"$out" 2>"$err"
has "$err" '" QN5463-0123456789 " is not a supported device'
# A NUL byte ends the identification string, as the library reads it: the
# line is echoed whole, with a warning that says where it ends.
printf 'QN5463-01\00023456\nQN5463-0123456789\000x\n' >"$out.ids"
expect 1 map - <"$out.ids"
has "$err" 'kestrova: warning: "QN5463-01\x0023456" has a NUL byte at byte offset 9; the identification string ends there and reads "QN5463-01"'
has "$err" 'kestrova: "QN5463-01\x0023456" is not a supported device'
has "$out" 'QN5463-0123456789\x00x	QN5463-0123'
has "$err" 'kestrova: warning: "QN5463-0123456789\x00x" has a NUL byte at byte offset 17; the identification string ends there and reads "QN5463-0123456789"'
[ "$(wc -l <"$err")" -eq 3 ] || { echo "FAIL: map - with NUL bytes: $(wc -l <"$err") lines on stderr"; failures=$((failures + 1)); }
# A NUL byte in a line after a read's worth of empty lines is found too.
{ printf 'QN5463-01\00023456\n'; head -c 300000 /dev/zero | tr '\0' '\n'; printf 'QN5463-0123456789\000x\n'; } >"$out.ids"
expect 1 map - <"$out.ids"
[ "$(grep -c 'has a NUL byte' "$err")" -eq 2 ] || { echo "FAIL: map - with a NUL byte after many empty lines: $(cat "$err")"; failures=$((failures + 1)); }
# A last line with no line end and no NUL byte gets no warning.
printf 'QN8163-ABCDEFGH\nQN5463-0123456789' | "$kestrova" map - >"$out" 2>"$err"
[ $? -eq 0 ] && [ ! -s "$err" ] && [ "$(cat "$out")" = "$(printf 'QN8163-ABCDEFGH\tQN8163-ABCD\nQN5463-0123456789\tQN5463-0123')" ] ||
  { echo "FAIL: map - with no line end after the last line: $(cat "$out" "$err")"; failures=$((failures + 1)); }
# With --json the warning is also a member of the string's object.
expect 1 map --json - <"$out.ids" && has "$out" '{"input": "QN5463-01\u000023456", "schema_version": 1, "supported": false, "reason": "too-short", "family": "QN5463", "suggestion": null, "warnings": [{"code": "nul-byte", "message": "\"QN5463-01\\x0023456\" has a NUL byte at byte offset 9; the identification string ends there and reads \"QN5463-01\""}]}'
expect 1 params --json - <"$out.ids" && has "$out" '{"input": "QN5463-01\u000023456", "supported": false, "warnings": [{"code": "nul-byte", '
[ "$(grep -c '"warnings"' "$out")" -eq 2 ] || { echo "FAIL: params --json: a warnings member for each string a NUL byte ends"; failures=$((failures + 1)); }
expect 1 params - <"$out.ids" && has "$out" '==> QN5463-0123456789\x00x <=='
has "$err" 'kestrova: "QN5463-01\x0023456" is not a supported device'
rm -f "$out.ids"
# Standard input that cannot be read says why.
expect 2 map - </ && has "$err" "kestrova: cannot read standard input: Is a directory"
"$kestrova" params - <&- >"$out" 2>"$err"
[ $? -eq 2 ] || { echo "FAIL: params - <&- status"; failures=$((failures + 1)); }
has "$err" "kestrova: cannot read standard input: Bad file descriptor"
expect 1 map --json QN5463 && has "$out" '{"input": "QN5463", "schema_version": 1, "supported": false, "reason": "too-short", "family": "QN5463", "suggestion": null}'
# A file name is shown with its control bytes escaped, and here, where a
# backslash is no folder separator, the backslash too.
expect 2 parse "$out.missing$(printf '\001')\\x" && has "$err" "kestrova: cannot read \"$out.missing\\x01\\x5cx\": No such file or directory"
# An input that fails, with each command that reads inputs: the inputs
# after it are still read and reported, and with --json the failing one is
# an object of its own, in its place. Standard input that is a directory,
# closed, or a line (for parse a text) larger than 64 MiB.
printf 'Model=QN5463\n' >"$out.first"
printf 'Model=QN8163\n' >"$out.later"
{ head -c $(((64 << 20) + 1)) /dev/zero | tr '\0' A; printf '\n'; } >"$out.huge"
for stdin in directory closed huge; do
  case $stdin in
    directory) code=cannot-read message="cannot read standard input: Is a directory" ;;
    closed) code=cannot-read message="cannot read standard input: Bad file descriptor" ;;
    huge) code=too-large message="larger than 64 MiB" ;;
  esac
  for cmd in map params parse; do
    if [ "$cmd" = parse ]; then
      args=("$out.first" - "$out.later") later=$out.later
    else
      args=(QN5463-0123456789 - QN8163-ABCDEFGH) later=QN8163-ABCDEFGH
    fi
    for json in "" --json; do
      case $stdin in
        directory) "$kestrova" "$cmd" $json "${args[@]}" >"$out" 2>"$err" </ ;;
        closed) "$kestrova" "$cmd" $json "${args[@]}" >"$out" 2>"$err" <&- ;;
        huge) "$kestrova" "$cmd" $json "${args[@]}" >"$out" 2>"$err" <"$out.huge" ;;
      esac
      status=$?
      what="$cmd $json with standard input $stdin"
      [ "$status" -eq 2 ] || { echo "FAIL: $what exited $status"; failures=$((failures + 1)); }
      has "$err" "$message"
      if [ -z "$json" ]; then
        has "$out" "$later"
      else
        [ "$(wc -l <"$out")" -eq 3 ] || { echo "FAIL: $what: not one object per input"; cat "$out"; failures=$((failures + 1)); }
        sed -n 2p "$out" | grep -q "^{\"input\": \"-\", .*\"error\": {\"code\": \"$code\", \"message\": \".*$message" ||
          { echo "FAIL: $what: no error object in its place"; cat "$out"; failures=$((failures + 1)); }
        sed -n 3p "$out" | grep -qF "{\"input\": \"$later\"" || { echo "FAIL: $what: the later input is missing"; failures=$((failures + 1)); }
      fi
    done
  done
done
# A line over the limit is passed over up to its line end, named by its
# number, and the lines after it are read (a CR LF across a read's edge is
# one line end).
{ printf 'QN5463-0123456789\r'; cat "$out.huge"; printf 'QN8163-ABCDEFGH\r\nQN5463-ABCDEFGH'; } >"$out.ids"
expect 2 map - <"$out.ids"
[ "$(cat "$out")" = "$(printf 'QN5463-0123456789\tQN5463-0123\nQN8163-ABCDEFGH\tQN8163-ABCD\nQN5463-ABCDEFGH\tQN5463-ABCD')" ] ||
  { echo "FAIL: map - past a line over the limit"; cat "$out"; failures=$((failures + 1)); }
has "$err" "kestrova: line 2 of standard input is larger than 64 MiB"
# In JSON the line passed over is an error object that names it; an input
# refused whole names no line.
expect 2 map --json - <"$out.ids"
[ "$(sed -n 2p "$out")" = '{"input": "-", "line": 2, "error": {"code": "too-large", "message": "line 2 of standard input is larger than 64 MiB, more than any identification string; passed over up to its line end"}}' ] ||
  { echo "FAIL: map --json - past a line over the limit"; cat "$out"; failures=$((failures + 1)); }
expect 2 parse --json - <"$out.huge"
[ "$(cat "$out")" = '{"input": "-", "error": {"code": "too-large", "message": "standard input is larger than 64 MiB, more than any device text; not read"}}' ] ||
  { echo "FAIL: parse --json - of a text over the limit"; cat "$out"; failures=$((failures + 1)); }
# Line numbers across the first read's edges: an empty first line counts,
# and a CR that ends the first read of 256 KiB with the LF that begins the
# next is one line end.
{ head -c 262143 /dev/zero | tr '\0' '\n'; printf '\r\n'; cat "$out.huge"; printf 'QN8163-ABCDEFGH\n'; } >"$out.ids"
expect 2 map - <"$out.ids"
[ "$(cat "$err")" = "kestrova: line 262145 of standard input is larger than 64 MiB, more than any identification string; passed over up to its line end" ] ||
  { echo "FAIL: map - line numbers across a read's edge: $(cat "$err")"; failures=$((failures + 1)); }
[ "$(cat "$out")" = "$(printf 'QN8163-ABCDEFGH\tQN8163-ABCD')" ] || { echo "FAIL: map - after a read's edge: $(cat "$out")"; failures=$((failures + 1)); }
# Every line end counts once in the number of a line over the limit: a
# CR LF inside one read, and a CR LF whose LF comes alone in the next read,
# with a lone LF in the read after that (each written apart, so that it
# comes in a read of its own).
while IFS='|' read -r number first second third; do
  { printf "$first"; sleep 0.2; printf "$second"; sleep 0.2; printf "$third"; cat "$out.huge"; } |
    "$kestrova" map - >"$out" 2>"$err"
  [ "$(cat "$err")" = "kestrova: line $number of standard input is larger than 64 MiB, more than any identification string; passed over up to its line end" ] ||
    { echo "FAIL: map - line number after $first|$second|$third: $(cat "$err")"; failures=$((failures + 1)); }
done <<'CASES'
3|\r\n\r\n||
3|\r|\n|\n
2|\r|\n|
3|\n\r||
CASES
# The lines read leave the buffer: 100 MiB of them pass through 32 MiB of
# address space (not in the unoptimised coverage build, where they take
# long).
if command -v prlimit >/dev/null && [ -z "${KESTROVA_SANITIZED:-}${KESTROVA_EMULATED:-}${KESTROVA_COVERAGE:-}" ]; then
  head -c $((100 << 20)) /dev/zero | tr '\0' '\n' | prlimit --as=$((32 << 20)) "$kestrova" map - >"$out" 2>"$err" ||
    { echo "FAIL: map - kept the lines it read: $(cat "$err")"; failures=$((failures + 1)); }
fi
# A line of exactly 64 MiB is read whole, and so is the line after it.
{ printf 'QN5463-0123456789'; head -c $(((64 << 20) - 17)) /dev/zero | tr '\0' A; printf '\r\nQN8163-ABCDEFGH\n'; } >"$out.ids"
expect 0 map - <"$out.ids"
[ "$(head -n 1 "$out" | wc -c)" -eq $(((64 << 20) + 13)) ] && [ "$(cut -c 1-20 "$out")" = "$(printf 'QN5463-0123456789AAA\nQN8163-ABCDEFGH\tQN81')" ] ||
  { echo "FAIL: map - with a line of exactly 64 MiB"; failures=$((failures + 1)); }
rm -f "$out.huge" "$out.ids"

# parse --files-from: one path a line (CR LF and empty lines too), or
# NUL-separated with -0; a path that cannot be read is reported in its
# place, and a list of lines with a NUL byte is refused.
printf '%s\r\n\n%s\n%s' "$out.first" "$out.missing" "$out.later" >"$out.list"
expect 2 parse --json --files-from "$out.list"
[ "$(sed -n 's/^{"input": "\([^"]*\)".*/\1/p' "$out" | tr '\n' ' ')" = "$out.first $out.missing $out.later " ] ||
  { echo "FAIL: parse --files-from: the inputs in the list's order"; cat "$out"; failures=$((failures + 1)); }
has "$out" '"error": {"code": "cannot-read", "message": "cannot read \"'
# The value of an option may follow it after "=".
expect 2 parse --json --files-from="$out.list"
[ "$(grep -c '^{"input": ' "$out")" -eq 3 ] || { echo "FAIL: parse --files-from=LIST"; cat "$out" "$err"; failures=$((failures + 1)); }
printf '%s\0%s\0' "$out.first" "$out.later" | "$kestrova" parse -0 --files-from - "$out.first" >"$out" 2>"$err"
[ "$(grep -c '^==> ' "$out")" -eq 3 ] || { echo "FAIL: parse -0 --files-from -"; cat "$out" "$err"; failures=$((failures + 1)); }
printf '%s\0%s\n' "$out.first" "$out.later" | "$kestrova" parse --files-from - >"$out" 2>"$err"
[ $? -eq 2 ] && [ ! -s "$out" ] || { echo "FAIL: a list of lines with a NUL byte is read"; failures=$((failures + 1)); }
has "$err" "line 1 holds a NUL byte; a list of NUL-separated paths takes -0"
# A list refused is refused whole: none of its paths is parsed, those
# before the bad line neither; a "-" line is refused too, since a list
# names files and standard input is none.
printf '%s\n%s\0\n' "$out.first" "$out.later" | "$kestrova" parse --files-from - >"$out" 2>"$err"
[ $? -eq 2 ] && [ ! -s "$out" ] || { echo "FAIL: the paths before a line with a NUL byte are parsed"; cat "$out"; failures=$((failures + 1)); }
has "$err" "line 2 holds a NUL byte"
printf '%s\n-\n' "$out.first" >"$out.list"
"$kestrova" parse --files-from "$out.list" >"$out" 2>"$err" </dev/null
[ $? -eq 2 ] && [ ! -s "$out" ] || { echo "FAIL: a list with a - line is read"; cat "$out"; failures=$((failures + 1)); }
has "$err" 'line 2 is "-": a list names files, and standard input is none (./- names a file called -)'
printf '%s\0-\0' "$out.first" | "$kestrova" parse -0 --files-from /dev/stdin >"$out" 2>"$err"
[ $? -eq 2 ] && [ ! -s "$out" ] || { echo "FAIL: a NUL-separated list with a - path is read"; failures=$((failures + 1)); }
has "$err" 'path 2 is "-"'
rm -f "$out.first" "$out.later" "$out.list"
# "--" ends the options; echoed arguments are escaped, one line each.
expect 1 map -- -QN5463-0123456 && has "$err" '"-QN5463-0123456" is not a supported device'
# After "--" a "-" too is an operand as it stands, as the man page says:
# the identification string "-", the file named "-"; not standard input.
expect 1 map -- - <<<QN5463-0123456789 && has "$err" '"-" is not a supported device'
[ -s "$out" ] && { echo "FAIL: map -- - read standard input"; failures=$((failures + 1)); }
expect 1 params --json -- - <<<QN5463-0123456789 && has "$out" '{"input": "-", "supported": false}'
(cd "$(dirname "$out")" && rm -f ./- && "$kestrova" parse -- - <<<Model=QN5463 >"$out" 2>"$err")
[ $? -eq 2 ] || { echo "FAIL: parse -- - read standard input"; failures=$((failures + 1)); }
has "$err" 'cannot read "-": No such file or directory'
expect 0 map - -- <<<QN5463-0123456789 && has "$out" "QN5463-0123"
expect 1 map "$(printf 'bad\001id\nwith\033line')"
has "$err" '"bad\x01id\x0awith\x1bline" is not a supported device'
[ "$(wc -l <"$err")" -eq 1 ] || { echo "FAIL: an echoed argument spans lines"; failures=$((failures + 1)); }
expect 2 map "$(printf -- '--bad\033')" && has "$err" 'unknown option "--bad\x1b"'

# Plain output shows valid UTF-8 as it is where the locale's character set
# is UTF-8; control bytes (C1 too) and invalid sequences stay escaped, and
# JSON keeps one escape a byte whatever the locale.
printf 'Model=QN5463\nHostName=Caf\303\251 Nord\302\205\377\n' >"$out.text"
if locale -a 2>/dev/null | grep -qix 'c\.utf-\?8'; then
  LC_ALL=C.UTF-8 "$kestrova" parse "$out.text" >"$out" 2>"$err"
  has "$out" 'Café Nord\xc2\x85\xff'
  LC_ALL=C.UTF-8 "$kestrova" map "$(printf 'Caf\303\251\342\200\256')" >"$out" 2>"$err"
  has "$err" '"Café\xe2\x80\xae" is not a supported device'
  # Invisible characters stay escaped: a zero-width space, a Hangul
  # filler, a noncharacter, a combining mark that begins a value.
  printf 'Model=QN5463\nHostName=gate\342\200\213-east\nLocation0=\343\205\244\nLocation1=\357\267\220\nLocation2=\314\201x\314\201\n' >"$out.invisible"
  LC_ALL=C.UTF-8 "$kestrova" parse "$out.invisible" >"$out" 2>"$err"
  has "$out" '"gate\xe2\x80\x8b-east"'
  has "$out" '"\xe3\x85\xa4"'
  has "$out" '"\xef\xb7\x90"'
  has "$out" "\"\\xcc\\x81x$(printf '\314\201')\""
  # The edges of UTF-8: U+10000 and U+D7FF are shown, the surrogate U+DFFF
  # escaped.
  printf 'Model=QN5463\nHostName=\360\220\200\200|\355\277\277|\355\237\277\n' >"$out.edges"
  LC_ALL=C.UTF-8 "$kestrova" parse "$out.edges" >"$out" 2>"$err"
  has "$out" "\"$(printf '\360\220\200\200')|\\xed\\xbf\\xbf|$(printf '\355\237\277')\""
  rm -f "$out.edges"
  rm -f "$out.invisible"
  LC_ALL=C.UTF-8 "$kestrova" parse --json "$out.text" >"$out" 2>"$err"
  has "$out" '"value": "Caf\u00c3\u00a9 Nord\u00c2\u0085\u00ff"'
  # JSON is the same in every locale, its sentences included.
  for locale in C C.UTF-8; do
    LC_ALL=$locale "$kestrova" map --json --explain "$(printf 'Caf\303\251')" >"$out.$locale" 2>&1
  done
  cmp -s "$out.C" "$out.C.UTF-8" || { echo "FAIL: map --json differs by locale"; failures=$((failures + 1)); }
  rm -f "$out.C" "$out.C.UTF-8"
fi
LC_ALL=C "$kestrova" parse "$out.text" >"$out" 2>"$err"
has "$out" 'Caf\xc3\xa9 Nord\xc2\x85\xff'
# A locale that the system does not have is no UTF-8 one: the bytes stay
# escaped, as in the C locale.
LC_ALL=xx_NONE.UTF-8 "$kestrova" parse "$out.text" >"$out" 2>"$err"
has "$out" 'Caf\xc3\xa9 Nord\xc2\x85\xff'
rm -f "$out.text"

# JSON wherever the tool writes it: each line of standard output one JSON
# object (keys and models: one document), for strings, names and texts of
# every outcome, an input that cannot be read in its place included.
printf 'Model=QN5463\nHostName = \t\nPreset0=x\nCapVersion=1.\nVideoCodec=jpeg\nLocation1=a\\b\001"c\n' >"$out.text"
ids='QN5463-0123456789 QN5463 KD5063-1T-MOVA QN546-0123456789 KD21x8-ABCDE QN816X-ABCDEF Caf\303\251-\001"\\x'
while read -r form args; do
  # shellcheck disable=SC2086
  "$kestrova" $args >"$out" 2>"$err" <"$out.text"
  [ $? -le 2 ] && [ -s "$out" ] || { echo "FAIL: kestrova $args: no output to check"; failures=$((failures + 1)); continue; }
  /usr/bin/python3 - "$form" "$out" <<'PY' || { echo "FAIL: kestrova $args: not JSON"; sed 's/^/  | /' "$out"; failures=$((failures + 1)); }
import json, sys
text = open(sys.argv[2], "rb").read().decode("utf-8")
if sys.argv[1] == "doc":
    json.loads(text)
for doc in [] if sys.argv[1] == "doc" else text.splitlines():
    assert isinstance(json.loads(doc), dict)
PY
done <<TABLE
lines map --json $(printf "$ids")
lines map --json --explain $(printf "$ids")
lines map --explain --json -
lines params --json $(printf "$ids")
lines params --json --name QN5463
lines params --json --name nope
doc keys --json
doc models --json
lines parse --json $out.text
lines parse --json --explain $out.text - $out.missing
TABLE
# map --explain --json holds the sentences of map --explain, one string
# each, for every kind of string (of printable ASCII, which the plain
# sentences show as it stands).
for id in $(printf "${ids% *}"); do
  "$kestrova" map --explain "$id" >"$out" 2>/dev/null
  "$kestrova" map --explain --json "$id" >"$out.json" 2>/dev/null
  /usr/bin/python3 -c 'import json, sys; print("\n".join(json.loads(open(sys.argv[1]).read())["explanation"]))' "$out.json" |
    cmp -s - "$out" || { echo "FAIL: map --explain --json $id: not the sentences of map --explain"; failures=$((failures + 1)); }
done
rm -f "$out.text" "$out.json"

golden params-qn5463.txt params QN5463-0123456789
golden params-besk.json params --name KD81x3-BESK --json
expect 1 params QN5463 && has "$err" "not a supported device"
expect 1 params --name QN816X && has "$err" "not a supported friendly name"
# A friendly name in another letter case, or with blanks around it, gets
# the hint that map gives an identification string.
expect 1 params --name qn5463 && has "$err" 'kestrova: "qn5463" is not a supported friendly name; did you mean "QN5463"? in upper case (friendly names are case-sensitive)'
expect 1 params --name ' kd51x3' && has "$err" 'did you mean "KD51x3"? without the blanks around it and in the friendly name'"'"'s letter case'
expect 1 params --name QN816X && has "$err" "'kestrova models' lists them"
expect 1 params --name ' QN5463 ' &&
  [ "$(cat "$err")" = 'kestrova: " QN5463 " is not a supported friendly name; did you mean "QN5463"? without the blanks around it' ] ||
  { echo "FAIL: params --name with blanks alone: $(cat "$err")"; failures=$((failures + 1)); }
expect 1 params --name ' QN816X ' && has "$err" "kestrova: \" QN816X \" is not a supported friendly name; 'kestrova models' lists them"
# Near misses: the first characters a friendly name or a long code
# misspelt, within the edits a key's suggestion may stand from its key
# (as many as that too), are put right, in words and in JSON; of two as
# near, the one that keeps more of what was typed, a digit 0 or a letter A
# or Z after it being no boundary; as many characters more as the edits
# allowed; a whole string within the edits of a friendly name of 11
# characters. Far from every name, no suggestion.
# ID|SUGGESTION|WHAT THE WORDS SAY
while IFS='|' read -r id suggestion words; do
  expect 1 map --explain "$id" && has "$out" "did you mean \"$suggestion\"? $words"
  expect 1 map --json "$id" && has "$out" "\"suggestion\": \"$suggestion\""
done <<'EOF'
QN546-0123456789|QN5463-0123456789|its first characters "QN546" are 1 edit from the friendly name "QN5463", and it maps to "QN5463-0123"
0N5463-0123456789|QN5463-0123456789|its first characters "0N5463" are 1 edit from the friendly name "QN5463"
QN816X-ABCDEF|QN8163-ABCDEF|its first characters "QN816X" are 1 edit from the friendly name "QN8163"
KD5O63-1K0001XY|KD5063-1K0001XY|its first characters "KD5O63-1K" are 1 edit from the long code "KD5063-1K", and it maps to "QN81630001X"
QX54X3-0123456789|QN5463-0123456789|its first characters "QX54X3" are 2 edits from the friendly name "QN5463", and it maps to "QN5463-0123"
KX5O63-1K0001XY|KD5063-1K0001XY|its first characters "KX5O63-1K" are 2 edits from the long code "KD5063-1K", and it maps to "QN81630001X"
QD8101-TRIQ|KD8101-TRIQ|its first characters "QD8101" are 1 edit from the friendly name "KD8101", and it maps to "KD8101-TRIQ"
GY2300-0123|GY2306-0123|its first characters "GY2300" are 1 edit from the friendly name "GY2306", and it maps to "GY2306-0123"
GY20303Z0123|GY230303Z0123|its first characters "GY203" are 1 edit from the friendly name "GY2303", and it maps to "GY230303Z01"
GY230A-0123|GY2306-0123|its first characters "GY230A" are 1 edit from the friendly name "GY2306", and it maps to "GY2306-0123"
QXN5Y463-0123|QN5463-0123|its first characters "QXN5Y463" are 2 edits from the friendly name "QN5463", and it maps to "QN5463-0123"
EOF
expect 1 map --json ZZZZZZZZZZZZZZZZ && has "$out" '"suggestion": null'
# --name takes its value as it stands: "-" is a name, and standard input
# is not read.
expect 1 params --name - <<<QN5463 && has "$err" '"-" is not a supported friendly name'

expect 0 models
# As many names as the header's count of supported friendly names.
name_count=$(sed -n 's/^#define KESTROVA_FRIENDLY_NAME_COUNT \([0-9]*\).*/\1/p' "$fixtures/../../include/kestrova.h")
[ -n "$name_count" ] && [ "$(wc -l <"$out")" -eq "$name_count" ] ||
  { echo "FAIL: models lists $(wc -l <"$out") names, not ${name_count:-?}"; failures=$((failures + 1)); }
has "$out" "KD4066         KD41x8"
# The note on what friendly names are is for a person at a terminal.
[ -s "$err" ] && { echo "FAIL: models wrote a note to a file"; failures=$((failures + 1)); }
if command -v script >/dev/null; then
  script -qec "$kestrova models" /dev/null 2>&1 | grep -q "these are friendly names" ||
    { echo "FAIL: models on a terminal gives no note"; failures=$((failures + 1)); }
fi
expect 0 models --json && has "$out" '{"FriendlyName": "KD81x3-BESK", "Family": "KD4066"},'
# keys --json: the keys, their forms, value formats and defaults, and the
# flag names, as data.
expect 0 keys --json
python3 - "$out" <<'EOF' || { echo "FAIL: keys --json"; failures=$((failures + 1)); }
import json, sys
d = json.load(open(sys.argv[1]))
keys = {k["name"]: k for k in d["keys"]}
assert len(keys) == 17, len(keys)
assert keys["Preset"]["forms"]["several_channels"] == {"first": "Preset0-0", "last": "PresetF-9"}
assert keys["Location"]["forms"]["one_channel"] == {"first": "Location", "last": "Location"}
assert keys["CapVersion"]["value"] == {"type": "version", "max_digits": 4, "format": "version (up to 4 digits: 0102 is 1.2)"}
assert keys["MotionDetectionMethod"]["default"] == 1 and keys["HostName"]["default"] == ""
assert {"name": "RTSP_RTP_MCAST", "bit": 2048} in d["flag_names"]["StreamingProtocol"]
assert d["limits"]["channel_digit"] == 4
EOF

# Usage errors: status 2 and one line on stderr that says what was wrong.
usage() {
  expect 2 "$@" || return
  [ "$(wc -l <"$err")" -eq 1 ] || { echo "FAIL: kestrova $* printed $(wc -l <"$err") lines on stderr"; failures=$((failures + 1)); }
}
usage
usage frobnicate
usage map
usage map --bogus X
usage map - -
usage map --explain --explain X
usage params
usage params X --name Y
usage params --name
usage params --name A --name B
usage params --json=yes X
usage models extra
usage version extra
usage keys extra
usage help frobnicate
usage help map parse && has "$err" "kestrova: help takes one command, or reasons (see 'kestrova help --help')"
usage parse -0 x
usage parse --files-from - -
usage parse --files-from
usage --version extra
# A command without options or arguments names itself.
for extra in extra --json; do
  usage version "$extra" && has "$err" "kestrova: version takes no options or arguments (see 'kestrova version --help')"
done

# The reasons name the channel digit's place.
expect 0 help reasons && has "$out" "taken: the Model line; its 4th character gives the channel count"
# Standard error that cannot be written leaves the status as it was.
"$kestrova" map QN5463 2>/dev/full >"$out"
status=$?
[ "$status" -eq 1 ] || { echo "FAIL: map QN5463 2>/dev/full exited $status"; failures=$((failures + 1)); }
# Output that cannot be written is an error with one line and status 3;
# a closed pipe ends the tool quietly.
for args in "models" "version" "map QN5463-0123456789" "keys" "parse /dev/null" "--help"; do
  # shellcheck disable=SC2086
  "$kestrova" $args >/dev/full 2>"$err"
  status=$?
  [ "$status" -eq 3 ] || { echo "FAIL: kestrova $args >/dev/full exited $status"; failures=$((failures + 1)); }
  grep -q "^kestrova: cannot write the output: " "$err" || { echo "FAIL: kestrova $args >/dev/full: message"; failures=$((failures + 1)); }
  # shellcheck disable=SC2086
  "$kestrova" $args >&- 2>"$err"
  status=$?
  [ "$status" -eq 3 ] && [ "$(wc -l <"$err")" -eq 1 ] || { echo "FAIL: kestrova $args >&- exited $status"; failures=$((failures + 1)); }
  # Standard output open for reading only: the write's own error.
  # shellcheck disable=SC2086
  : | "$kestrova" $args 1>&0 2>"$err"
  status=$?
  [ "$status" -eq 3 ] && [ "$(cat "$err")" = "kestrova: cannot write the output: Bad file descriptor" ] ||
    { echo "FAIL: kestrova $args with standard output read-only: status $status, $(cat "$err")"; failures=$((failures + 1)); }
done
# A standard output that does not block (O_NONBLOCK, as a parent's event
# loop may leave it) is waited on when it is full: the whole output comes,
# with status 0, however slowly it is read.
/usr/bin/python3 - "$kestrova" <<'EOF' || { echo "FAIL: a non-blocking standard output"; failures=$((failures + 1)); }
import fcntl, os, subprocess, sys, tempfile, time
read_end, write_end = os.pipe()
fcntl.fcntl(write_end, fcntl.F_SETFL, fcntl.fcntl(write_end, fcntl.F_GETFL) | os.O_NONBLOCK)
ids = tempfile.TemporaryFile()
ids.write(b"QN5463-0123456789\n" * 20000)
ids.seek(0)
tool = subprocess.Popen([sys.argv[1], "map", "-"], stdin=ids, stdout=write_end,
                        stderr=subprocess.PIPE)
os.close(write_end)
time.sleep(0.3)  # the pipe fills, and the tool meets EAGAIN
got = b""
while chunk := os.read(read_end, 4096):
    got += chunk
    time.sleep(0.0005)
err = tool.stderr.read()
status = tool.wait()
if status != 0 or got != b"QN5463-0123456789\tQN5463-0123\n" * 20000 or err:
    print(f"  status {status}, {len(got)} bytes, stderr {err[:200]!r}")
    sys.exit(1)
EOF
yes QN5463-0123456789 | head -n 200000 >"$out.fleet"
"$kestrova" map - <"$out.fleet" 2>"$err" | head -n 1 >/dev/null
status=${PIPESTATUS[0]}
[ "$status" -eq 141 ] || [ "$status" -eq 0 ] || { echo "FAIL: a closed pipe gave status $status"; failures=$((failures + 1)); }
[ -s "$err" ] && { echo "FAIL: a closed pipe printed: $(cat "$err")"; failures=$((failures + 1)); }
rm -f "$out.fleet"

# Memory that runs out in a line of standard input is status 3, named with
# the input; the results before it are kept, and its own is not given.
if command -v prlimit >/dev/null && [ -z "${KESTROVA_SANITIZED:-}${KESTROVA_EMULATED:-}" ]; then
  for cmd in map params; do
    { echo QN5463-0123456789; head -c $((40 << 20)) /dev/zero | tr '\0' a; echo; } |
      prlimit --as=$((32 << 20)) "$kestrova" "$cmd" QN8163-ABCDEFGH - zz >"$out" 2>"$err"
    status=$?
    [ "$status" -eq 3 ] || { echo "FAIL: $cmd: out of memory gave status $status"; failures=$((failures + 1)); }
    [ "$(cat "$err")" = "kestrova: standard input: out of memory" ] || { echo "FAIL: $cmd: out of memory says: $(cat "$err")"; failures=$((failures + 1)); }
    has "$out" "QN5463-0123456789"
    grep -q aaaa "$out" && { echo "FAIL: $cmd: a result of the line that ran out of memory"; failures=$((failures + 1)); }
  done
fi

# Another build of the library on the loader path: refused at start-up,
# or, when its version is the same, every answer that disagrees.
if [ -n "$other_version" ] && [ -z "${KESTROVA_SANITIZED:-}" ]; then
  LD_PRELOAD=$other_version "$kestrova" map QN5463-0123456789 >"$out" 2>"$err"
  status=$?
  [ "$status" -eq 3 ] || { echo "FAIL: another release gave status $status"; failures=$((failures + 1)); }
  has "$err" "kestrova: the loaded libkestrova is $other_release, but this tool explains the rules of $version"
  [ -s "$out" ] && { echo "FAIL: another release printed an answer"; failures=$((failures + 1)); }
  # The plain answer is the loaded library's own; an explanation of it,
  # which the tool's core gives, must agree or is refused.
  [ "$(LD_PRELOAD=$other_rules "$kestrova" map ZZ 2>/dev/null)" = "QN5463-0000" ] ||
    { echo "FAIL: map does not answer with the loaded library"; failures=$((failures + 1)); }
  # A name that differs from a supported one's disagrees too, of params a
  # record that differs under the same status, and of models a list of as
  # many names that differ.
  for args in "map --explain ZZ" "map --json ZZ" "map --json --explain ZZ" "map --explain QN8163-ABCDEFGH" "params QN5463-0123456789" "models"; do
    # shellcheck disable=SC2086
    LD_PRELOAD=$other_rules "$kestrova" $args >"$out" 2>"$err"
    status=$?
    [ "$status" -eq 3 ] || { echo "FAIL: $args with other rules gave status $status"; failures=$((failures + 1)); }
    has "$err" "internal error: the loaded libkestrova and the tool's own rules disagree"
    [ -s "$out" ] && { echo "FAIL: $args with other rules printed an answer"; failures=$((failures + 1)); }
  done
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "tool: all checks passed"
