#!/usr/bin/env bash
# kestrova parse: exit statuses, the record it prints, --explain lines and
# the NUL warning. Usage: parse_test.sh KESTROVA SAMPLES_DIR
set -uo pipefail
kestrova=$1
samples=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# run NAME EXPECTED_STATUS ARGS...: runs the tool, keeps stdout and stderr.
run() {
  local name=$1 want=$2
  shift 2
  "$kestrova" "$@" >"$tmp/$name.out" 2>"$tmp/$name.err"
  local got=$?
  [ "$got" -eq "$want" ] || fail "$name: exit status $got, expected $want"
}

# has NAME STREAM TEXT: the output holds TEXT as a whole line (fixed string).
has() {
  grep -qxF -- "$3" "$tmp/$1.$2" || fail "$1: $2 lacks the line: $3"
}

run server 0 parse "$samples/server-4ch.txt"
has server out "Model                  QN5463-R2"
has server out "ChannelCount           4"
has server out "HostName               gate-east"
has server out "Location[1]            Loading bay"
has server out "Preset[1][3]           Door"
has server out "CapVersion             2.0"
has server out "VideoCodec             3 (JPEG, H263)"
has server out "StreamingProtocol      11 (SG_JPEG_HTTP, MP_MJPEG_HTTP, 3000_AV_TCP)"
grep -q "Location\[2\]\|Hall" "$tmp/server.out" && fail "server: a skipped line reached the record"
[ -s "$tmp/server.err" ] && fail "server: unexpected stderr: $(cat "$tmp/server.err")"

# The same text with LF, lone CR, from standard input and as "-".
tr -d '\r' <"$samples/server-4ch.txt" >"$tmp/lf.txt"
tr -d '\n' <"$samples/server-4ch.txt" >"$tmp/cr.txt"
run lf 0 parse "$tmp/lf.txt"
run cr 0 parse "$tmp/cr.txt"
"$kestrova" parse <"$samples/server-4ch.txt" >"$tmp/stdin.out" 2>&1 || fail "stdin: exit status $?"
"$kestrova" parse - <"$samples/server-4ch.txt" >"$tmp/dash.out" 2>&1 || fail "dash: exit status $?"
for v in lf cr stdin dash; do
  cmp -s "$tmp/server.out" "$tmp/$v.out" || fail "$v: output differs from the CR LF text"
done

run camera 0 parse "$samples/camera-1ch.txt" --json
has camera out '  "Model": "QN8163",'
has camera out '  "ChannelCount": 1,'
has camera out '  "Presets": [{"Channel": 0, "Preset": 0, "Name": "Gate"}, {"Channel": 0, "Preset": 5, "Name": "Window"}],'
has camera out '  "CapVersion": {"Major": 1, "Minor": 2, "Value": 65538},'
has camera out '  "AudioCodecNames": ["GAMR","AAC4"],'

# --explain: one entry a line as the user numbers them (CR LF is one end).
run explain 0 parse "$samples/server-4ch.txt" --explain
has explain out 'line 1 (byte 0): "Model = QN5063-4K-R2"'
has explain out '  model: long prefix "QN5063-4K" (row 0) stands for QN5463: Model "QN5463-R2"; 4 channels (4th character '"'4'"')'
has explain out '  row 7 Preset (ChannelPreset): Preset[1][3] = "Door"'
has explain out '  skipped: row 2 Location is PerChannel; on a device with 4 channels it takes "Location" and one hex channel digit (0-F)'
has explain out '  skipped: row 1 HostName is Exact; the key must be "HostName" alone'
has explain out '  skipped in both passes: the value is only blanks'
has explain out '  row 13 VideoCodec (Exact): VideoCodec = 3 (JPEG, H263); names: 3 known'
has explain out '  row 14 AudioCodec (Exact): AudioCodec = 256 (G722); names: 1 known, 1 unknown'
lines=$(grep -c '^line ' "$tmp/explain.out")
[ "$lines" -eq 22 ] || fail "explain: $lines lines explained, expected 22"

{
  printf 'Model=KD4066\n\nno equals\n%0299d\n' 0
  printf '%s\n' '=x' 'AAAAAAAAAAAAAAAAAAAAAAAAA=1' 'Foo=1' 'Location0=x' 'CameraNumber=4a' \
    'CapVersion=12345' 'VideoCodec=jpeg' 'Event=' 'Model=KD4066-WITH-A-VALUE-OF-MORE-THAN-40-BYTES'
} >"$tmp/reasons.txt"
run reasons 0 parse "$tmp/reasons.txt" --explain
has reasons out '  skipped: empty line'
has reasons out '  skipped: no equals sign'
has reasons out '  skipped in both passes: 299 characters, a line holds at most 298'
has reasons out '  skipped: the key is empty'
has reasons out '  skipped: the key has 25 characters, at most 24 are read'
has reasons out '  skipped: no key row begins "Foo"'
has reasons out '  skipped: row 2 Location is PerChannel; on a device with 0 channels no such key is taken'
has reasons out '  row 9 CameraNumber (Exact): value "4a" refused: "a" at position 2 is not a decimal digit; CameraNumber stays 1'
has reasons out '  row 3 CapVersion (Exact): value "12345" refused: more than 4 characters; CapVersion stays -1'
has reasons out '  row 13 VideoCodec (Exact): no name of the list is known (1 unknown); VideoCodec stays 0'
has reasons out '  row 4 Event (Exact): Event = 0'
has reasons out '  model: 41 characters and no long prefix, more than 40: Model kept "KD4066"; 0 channels (4th character '"'0'"')'
has reasons out 'keys matched for a device with 0 channels'

# A NUL byte cuts the text, with a warning that says where.
printf 'HostName=before\nEvent=1\0\nCameraNumber=3\n' >"$tmp/nul.txt"
run nul 0 parse "$tmp/nul.txt"
has nul err "kestrova: warning: NUL byte at byte offset 23; the text is cut there (23 of 40 bytes parsed)"
has nul out "HostName               before"
has nul out "Event                  1"
has nul out "CameraNumber           1"

# Unreadable input: one line on stderr, exit status 2.
run missing 2 parse "$tmp/no-such-file.txt"
[ "$(wc -l <"$tmp/missing.err")" -eq 1 ] || fail "missing: expected one line on stderr"
grep -q "^kestrova: cannot read '.*no-such-file.txt': " "$tmp/missing.err" || fail "missing: message"
[ -s "$tmp/missing.out" ] && fail "missing: unexpected stdout"
run directory 2 parse "$tmp"
run option 2 parse --bogus
run two_files 2 parse a b
run help 0 parse --help
has help out "usage: kestrova parse [FILE|-] [--json] [--explain]"

# An empty text gives the defaults.
: >"$tmp/empty.txt"
run empty 0 parse "$tmp/empty.txt"
has empty out "Model                  (none)"
has empty out "CameraNumber           1"
has empty out "MotionDetectionMethod  1"

if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "parse tool tests passed"
