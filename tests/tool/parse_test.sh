#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# kestrova parse: exit statuses, the record it prints with each field's
# state, --explain lines, did you mean, several inputs, --strict, the input
# cap, the NUL warning, the memory of --explain and the models of 0
# channels. Usage: parse_test.sh KESTROVA SAMPLES_DIR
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

# holds NAME STREAM TEXT: the output holds TEXT somewhere (fixed string).
holds() {
  grep -qF -- "$3" "$tmp/$1.$2" || fail "$1: $2 lacks: $3"
}

run server 0 parse "$samples/server-4ch.txt"
has server out 'Model                  "QN5463-R2"'
has server out "ChannelCount           4"
has server out 'HostName               "gate-east"'
has server out 'Location[1]            "Loading bay"'
has server out 'Preset[1][3]           "Door"'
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
# Standard input that is a terminal gets a note on how to end the text;
# any other standard input none (above).
if command -v script >/dev/null; then
  script -qec "$kestrova parse" /dev/null </dev/null >"$tmp/tty.out" 2>&1
  grep -q "^kestrova: reading the text from standard input; end it with Ctrl-D" "$tmp/tty.out" ||
    fail "tty: no note for a terminal on standard input"
fi
for v in lf cr stdin dash; do
  cmp -s "$tmp/server.out" "$tmp/$v.out" || fail "$v: output differs from the CR LF text"
done

run camera 0 parse "$samples/camera-1ch.txt" --json
[ "$(wc -l <"$tmp/camera.out")" -eq 1 ] || fail "camera: --json is not one line"
holds camera out '{"input": "'"$samples"'/camera-1ch.txt", "schema_version": 1, "Model": {"value": "QN8163", "state": "set", "line": 18}, "ChannelCount": 1,'
holds camera out '"Preset": [{"channel": 0, "preset": 0, "value": "Gate", "state": "set", "line": 3}, {"channel": 0, "preset": 5, "value": "Window", "state": "set", "line": 4}]'
holds camera out '"CapVersion": {"value": 65538, "major": 1, "minor": 2, "state": "set", "line": 6}'
holds camera out '"AudioCodec": {"value": 3072, "names": ["GAMR","AAC4"], "state": "set", "line": 15}'
/usr/bin/python3 -c 'import json,sys; json.loads(open(sys.argv[1]).read())' "$tmp/camera.out" ||
  fail "camera: not valid JSON"

# --explain: one entry a line as the user numbers them (CR LF is one end),
# in the text's own terms.
run explain 0 parse "$samples/server-4ch.txt" --explain
has explain out 'line 1 (byte 0): "Model = QN5063-4K-R2"'
has explain out '  taken: the long code "QN5063-4K" stands for the model QN5463, so Model is "QN5463-R2"; its 4th character, "4", gives the device 4 channels'
has explain out '  taken: Preset[1][3] is "Door"'
has explain out '  skipped: this device has 4 channels, so "Location" takes one channel digit, 0 to F, such as "Location0" for the first channel'
has explain out '  skipped: "HostNames" is not "HostName": the key HostName takes nothing after its name'
has explain out '  skipped: the value is blanks alone, so the line is skipped; with nothing at all after the equals sign it would be taken, as an empty value'
has explain out '  taken: VideoCodec is now 3 (JPEG, H263)'
has explain out '  taken: AudioCodec is now 256 (G722); unknown audio codec names: MPEG4'
lines=$(grep -c '^line ' "$tmp/explain.out")
[ "$lines" -eq 22 ] || fail "explain: $lines lines explained, expected 22"
# No code vocabulary in any message.
grep -E 'row [0-9]|PerChannel|ChannelPreset|Exact|both passes' "$tmp/explain.out" &&
  fail "explain: a message speaks the code's terms"

{
  printf 'Model=KD4066\n\nno equals\n%0299d\n' 0
  printf '%s\n' '=x' 'AAAAAAAAAAAAAAAAAAAAAAAAA=1' 'Foo=1' 'Location0=x' 'CameraNumber=4a' \
    'CapVersion=12345' 'VideoCodec=jpeg' 'Event=' 'Model=KD4066-WITH-A-VALUE-OF-MORE-THAN-40-BYTES'
} >"$tmp/reasons.txt"
run reasons 0 parse "$tmp/reasons.txt" --explain
grep -q '^line 2 ' "$tmp/reasons.out" && fail "reasons: the empty line is explained"
has reasons out '  skipped: the line has no equals sign; a setting is a key, an equals sign and a value'
has reasons out '  skipped: the line has 299 characters; a line of 299 characters or more is skipped whole, whatever it holds'
has reasons out '  skipped: the key is empty: nothing but blanks stands before the equals sign'
has reasons out '  skipped: the key has 25 characters; no key has more than 24'
has reasons out '  ignored: no key that the library reads is "Foo"; the line has no effect'
has reasons out '  skipped: the model "KD4066" is one of this library'"'"'s friendly names, and it is read with no channels: its 4th character is "0", so no per-channel key (Location, Preset, PTZEnabled) is taken, although '"'"'kestrova params --name KD4066'"'"' gives its family KD41x8 1 camera'
has reasons out '  refused: "4a" is not a number: "a" is no digit 0 to 9, and a number is digits alone, with no sign, point or blank; CameraNumber stays 1'
has reasons out '  refused: "12345" is not a version: a version is up to 4 digits, two of the major number and two of the minor, such as 0102 for 1.2; CapVersion stays -1'
has reasons out '  refused: no name of the list is a video codec name that this library knows: jpeg (did you mean JPEG? names are case-sensitive); the names are JPEG, H263, MP4V; VideoCodec stays 0'
has reasons out '  taken: Event is 0'
has reasons out '  refused: the model has 41 characters and begins with no long code; only a model that begins with one may have more than 40, so Model keeps "KD4066", and the device has 0 channels'
has reasons out '12 lines: 2 taken, 5 skipped, 4 refused, 1 ignored; empty lines are not counted'
has reasons out 'reading KD4066 with no channels cost 1 line (line 8)'
has reasons out 'Model                  "KD4066" (line 13 refused: a model of 41 characters; the value is line 1'"'"'s)'
has reasons out "ChannelCount           0 (KD4066 is read with no channels, although 'kestrova params --name KD4066' gives its family KD41x8 1 camera)"
# A model that begins with such a friendly name is named as what it is.
printf 'Model=KD4066-R2\nLocation=x\n' >"$tmp/zero-longer.txt"
run zero_longer 0 parse --explain "$tmp/zero-longer.txt"
holds zero_longer out 'skipped: the model "KD4066-R2" begins with KD4066, one of this library'"'"'s friendly names, and it is read with no channels'
has reasons out 'CameraNumber           1 (default; line 9 refused: "4a" is not a number)'

# An audio codec list that names nothing known: "an audio codec name".
printf '%s\n' 'Model=QN8163' 'AudioCodec=MPEG4' >"$tmp/audio.txt"
run audio 0 parse "$tmp/audio.txt" --explain
has audio out '  refused: no name of the list is an audio codec name that this library knows: MPEG4; the names are G722, G729, GAMR, AAC4; AudioCodec stays 0'

# "did you mean": a name in another letter case, or misspelt by an edit or
# two (a DEL byte in place of "_" is one); none for a name that is far
# from every name, or a short name two edits away.
printf 'Model=QN8163\nStreamingProtocol=RTSP\177RTP_UDP,rtsp_rtp_tcp,HTTP\nVideoCodec=JPG,G711\n' >"$tmp/case.txt"
run case 0 parse "$tmp/case.txt" --explain
holds case out ': RTSP\x7fRTP_UDP (did you mean RTSP_RTP_UDP?), rtsp_rtp_tcp (did you mean RTSP_RTP_TCP? names are case-sensitive), HTTP;'
holds case out ': JPG (did you mean JPEG?), G711;'
# Of two names as near, the one that the table (and 'kestrova keys') lists
# first: UDP before TCP, 3000_AV_TCP before 3000_AV_UDP, G722 before G729.
printf 'Model=QN8163\nStreamingProtocol=RTSP_RTP_UCP,3000_AV_TDP\nAudioCodec=G720\n' >"$tmp/tie.txt"
run tie 0 parse "$tmp/tie.txt" --explain
holds tie out ': RTSP_RTP_UCP (did you mean RTSP_RTP_UDP?), 3000_AV_TDP (did you mean 3000_AV_TCP?);'
holds tie out ': G720 (did you mean G722?);'
run tie_json 0 parse "$tmp/tie.txt" --explain --json
holds tie_json out '"suggestion": "RTSP_RTP_UDP,3000_AV_TCP"'
holds tie_json out '"suggestion": "G722"'
run case_json 0 parse "$tmp/case.txt" --explain --json
/usr/bin/python3 - "$tmp/case_json.out" <<'PY' || fail "case_json: the suggestions"
import json, sys
lines = json.loads(open(sys.argv[1]).read())["lines"]
assert lines[1]["suggestion"] == "RTSP_RTP_UDP,RTSP_RTP_TCP,HTTP", lines[1]
assert lines[2]["suggestion"] == "JPEG,G711", lines[2]
assert "suggestion" not in lines[0], lines[0]
PY

# Misspelt keys: the nearest key in any of its forms, letter case set
# aside, the line's own channel and preset digits kept, and of two forms as
# near the one the device takes; no suggestion for a key two edits from a
# short name or far from every key.
printf '%s\n' 'Model=QN5463' 'CapVerison=0103' 'VideoCodc=H263' 'DINumbr=2' 'locaton2=x' \
  'Prest1-3=y' 'PTZEnabeld0=1' 'PTZEnable1=1' 'Mdoel=x' 'Evnt=1' 'Oven=1' 'Frobnicate=1' \
  >"$tmp/misspelt.txt"
run misspelt 0 parse "$tmp/misspelt.txt" --explain --json
/usr/bin/python3 - "$tmp/misspelt.out" <<'PY' || fail "misspelt: the suggestions"
import json, sys
lines = json.loads(open(sys.argv[1]).read())["lines"]
got = {l["key"]: l.get("suggestion") for l in lines[1:]}
assert got == {"CapVerison": "CapVersion", "VideoCodc": "VideoCodec", "DINumbr": "DINumber",
               "locaton2": "Location2", "Prest1-3": "Preset1-3", "PTZEnabeld0": "PTZEnabled0",
               "PTZEnable1": "PTZEnabled1", "Mdoel": "Model", "Evnt": "Event", "Oven": None, "Frobnicate": None}, got
assert all(l["reason"] == "unknown-key" for l in lines[1:]), lines
PY
run misspelt_text 0 parse "$tmp/misspelt.txt" --explain
printf '%s\n' 'Model=QN8163' 'PTZEnable1=1' >"$tmp/misspelt-one.txt"
run misspelt_one 0 parse "$tmp/misspelt-one.txt" --explain
holds misspelt_one out 'did you mean "PTZEnabled"?'
has misspelt_text out '  ignored: no key that the library reads is "CapVerison"; the line has no effect: did you mean "CapVersion"?'

# A refused version after a taken one: the field keeps the earlier line's
# version, and shows it as a version, not as the raw number.
printf '%s\n' 'Model=QN8163' 'CapVersion=0102' 'CapVersion=1.2' >"$tmp/held.txt"
run held 0 parse "$tmp/held.txt" --explain
holds held out '; CapVersion stays 1.2 (65538)'
has held out 'CapVersion             1.2 (line 3 refused: "1.2" is not a version: a version is up to 4 digits, such as 0102; the value is line 2'"'"'s)'
run held-json 0 parse "$tmp/held.txt" --json
holds held-json out '"CapVersion": {"value": 65538, "major": 1, "minor": 2, "state": "refused", "line": 3,'

# --json --explain: "lines" with the members hosts' scripts read.
run lines 0 parse "$tmp/reasons.txt" --explain --json
/usr/bin/python3 - "$tmp/lines.out" <<'PY' || fail "lines: the JSON explanation"
import json, sys
record = json.loads(open(sys.argv[1]).read())
lines = record["lines"]
assert [l["line"] for l in lines] == list(range(1, 2)) + list(range(3, 14)), lines
for l in lines:
    assert set(l) >= {"line", "offset", "key", "outcome", "reason", "message"}, l
    assert l["outcome"] in ("taken", "skipped", "refused", "ignored"), l
    assert ("field" in l) == (l["outcome"] == "taken"), l
by_line = {l["line"]: l for l in lines}
assert by_line[4]["key"] is None and by_line[4]["reason"] == "line-too-long"
assert by_line[9]["reason"] == "not-a-number" and by_line[9]["offset"] == 373
assert by_line[12]["field"] == "Event" and by_line[12]["reason"] == "stored"
assert record["CameraNumber"] == {"value": 1, "state": "refused", "line": 9,
    "reason": "not-a-number", "message": by_line[9]["message"]}, record["CameraNumber"]
assert record["Event"]["state"] == "set" and record["Event"]["line"] == 12
assert record["HostName"] == {"value": "", "state": "default"}
PY

# A NUL byte cuts the text, with a warning that says where.
printf 'HostName=before\nEvent=1\0\nCameraNumber=3\n' >"$tmp/nul.txt"
run nul 0 parse "$tmp/nul.txt"
has nul err "kestrova: warning: \"$tmp/nul.txt\" has a NUL byte at byte offset 23; the text ends there (23 of 40 bytes parsed)"
run nul_json 0 parse --json "$tmp/nul.txt"
holds nul_json out '"warnings": [{"code": "nul-byte", "message": "the text has a NUL byte at byte offset 23; the text ends there (23 of 40 bytes parsed)"}, {"code": "no-model-line", "message": "the text has no Model line, so the device counts as 0 channels"}]}'
has nul out 'HostName               "before"'
has nul out "Event                  1"
has nul out "CameraNumber           1 (default)"

# Unreadable input: one line on stderr, exit status 2.
run missing 2 parse "$tmp/no-such-file.txt"
[ "$(wc -l <"$tmp/missing.err")" -eq 1 ] || fail "missing: expected one line on stderr"
grep -q '^kestrova: cannot read ".*no-such-file.txt": ' "$tmp/missing.err" || fail "missing: message"
[ -s "$tmp/missing.out" ] && fail "missing: unexpected stdout"
run directory 2 parse "$tmp"
run option 2 parse --bogus
run option_twice 2 parse --json --json
run two_dashes 2 parse - -
run help 0 parse --help
has help out "usage: kestrova parse [--json] [--explain] [--strict] [--files-from LIST [-0]] [--] [FILE... | -]"

# An empty text gives the defaults.
: >"$tmp/empty.txt"
run empty 0 parse "$tmp/empty.txt"
has empty out 'Model                  "" (default)'
has empty out "CameraNumber           1 (default)"
has empty out "MotionDetectionMethod  1 (default)"
has empty out "ChannelCount           0 (no Model line)"

# A text value is quoted, a quote within it escaped: no value passes for
# a field's state, as "(empty) (default)" would for an unset field's.
printf 'Model=QN5463\nHostName=(empty) (default)\nLocation0=x" (default) "y\n' >"$tmp/fake.txt"
run fake 0 parse "$tmp/fake.txt"
has fake out 'HostName               "(empty) (default)"'
has fake out 'Location[0]            "x\x22 (default) \x22y"'
has fake out 'RTSPAccessName         "" (default)'

# Several texts: each named before its record; in JSON one line each.
run several 0 parse "$samples/camera-1ch.txt" "$tmp/empty.txt"
has several out "==> $samples/camera-1ch.txt <=="
has several out "==> $tmp/empty.txt <=="
run several_json 0 parse --json "$samples/camera-1ch.txt" "$tmp/empty.txt"
[ "$(wc -l <"$tmp/several_json.out")" -eq 2 ] || fail "several_json: expected two lines"
holds several_json out "{\"input\": \"$tmp/empty.txt\", \"schema_version\": 1, \"Model\""
# Plain output of several texts, whole: each text's record after its
# heading, one empty line between two, none before the first or after the
# last; an unreadable text has neither heading nor empty line, wherever it
# stands. The same with --explain.
cp "$samples/camera-1ch.txt" "$tmp/a.txt"
cp "$samples/server-4ch.txt" "$tmp/b.txt"
for explain in "" --explain; do
  for f in a b; do "$kestrova" parse $explain "$tmp/$f.txt" >"$tmp/alone-$f.out"; done
  {
    echo "==> $tmp/a.txt <=="
    cat "$tmp/alone-a.out"
    echo
    echo "==> $tmp/b.txt <=="
    cat "$tmp/alone-b.out"
    echo
    echo "==> $tmp/a.txt <=="
    cat "$tmp/alone-a.out"
  } >"$tmp/three.want"
  for order in "a b a" "none a b a" "a none b a" "a b a none"; do
    args=()
    for f in $order; do args+=("$tmp/$f.txt"); done
    want=0
    [[ $order == *none* ]] && want=2
    run three "$want" parse $explain "${args[@]}"
    cmp -s "$tmp/three.want" "$tmp/three.out" ||
      fail "parse $explain of $order: not each record after its heading with one empty line between: $(diff "$tmp/three.want" "$tmp/three.out" | head -5)"
  done
done
# An unreadable text among others: the others are parsed, the status is 2.
run several_missing 2 parse "$tmp/empty.txt" "$tmp/no-such-file.txt" "$samples/camera-1ch.txt"
[ "$(grep -c '^==> ' "$tmp/several_missing.out")" -eq 2 ] || fail "several_missing: the readable texts"

# --strict: status 1 for a text of which something did not reach the
# record as the device sent it, with one line on stderr that names the
# text and what it lost; 0 and no word for a clean text.
# NAME|STATUS|TEXT (printf format)|WHAT STDERR SAYS AFTER THE TEXT'S NAME
while IFS='|' read -r name want text says; do
  # shellcheck disable=SC2059
  printf "$text" >"$tmp/strict-$name.txt"
  run "strict_$name" "$want" parse --strict "$tmp/strict-$name.txt"
  if [ -z "$says" ]; then
    [ -s "$tmp/strict_$name.err" ] && fail "strict_$name: a clean text printed on stderr"
  else
    has "strict_$name" err "kestrova: \"$tmp/strict-$name.txt\": $says"
  fi
done <<'TABLE'
clean|0|Model=QN8163\nHostName=x\nVideoCodec=JPEG, H263\nRTSPPort=2147483647\n|
nul|1|Model=QN8163\0HostName=x\n|a NUL byte ends it
empty|1||it is empty
misspelt|1|Model=KD8105\nCapVerison=0103\nVideoCodc=H263\nDINumbr=2\n|3 lines ignored; 'kestrova parse --explain' says why
clamped|1|Model=QN8163\nRTSPPort=99999999999\n|1 line taken not as sent; 'kestrova parse --explain' says why
cut|1|Model=QN8163\nHostName=a-host-name-of-more-than-32-bytes\n|1 line taken not as sent; 'kestrova parse --explain' says why
dropped|1|Model=QN8163\nVideoCodec=JPEG,H264\n|1 line taken not as sent; 'kestrova parse --explain' says why
no-model|1|HostName=x\n|it has no Model line
bom|1|\357\273\277Model=QN8163\n|1 line skipped; it begins with a byte-order mark; it has no Model line; 'kestrova parse --explain' says why
zero-channels|1|Model=KD4066\nLocation=x\n|1 line skipped; 'kestrova parse --explain' says why
TABLE
# Each failing text says so on stderr, with its counts in the text's terms.
printf 'Model=QN8163\nCapVersion=1.2\nEvent=x\nLocation0=a\nHostname=b\nSomeOtherKey=1\n' >"$tmp/mixed.txt"
printf 'Model=QN8163\nhostname=b\n' >"$tmp/skipped.txt"
printf 'Model=QN8163\nHostName=x\n' >"$tmp/clean.txt"
run strict_several 1 parse --strict "$tmp/clean.txt" "$tmp/mixed.txt" "$tmp/skipped.txt"
has strict_several err "kestrova: \"$tmp/mixed.txt\": 2 lines refused, 2 skipped, 1 ignored; 'kestrova parse --explain' says why"
has strict_several err "kestrova: \"$tmp/skipped.txt\": 1 line skipped; 'kestrova parse --explain' says why"
[ "$(wc -l <"$tmp/strict_several.err")" -eq 2 ] || fail "strict_several: one line per failing text"
run strict_stdin 1 parse --strict --explain - <"$tmp/mixed.txt"
has strict_stdin err "kestrova: standard input: 2 lines refused, 2 skipped, 1 ignored"
run strict_refused 1 parse --strict --json /dev/stdin <<<'CapVersion=1.2'
has strict_refused err "kestrova: \"/dev/stdin\": 1 line refused; it has no Model line; 'kestrova parse --explain' says why"
# Each reason code that --explain gives stands in 'kestrova help reasons'.
run reasons_help 0 help reasons
for code in number-clamped text-cut unknown-names nul-byte empty-text no-model-line unknown-key; do
  grep -q "^  $code  " "$tmp/reasons_help.out" || fail "help reasons: no $code"
done
printf 'Model=QN8163\nRTSPPort=99999999999\nHostName=a-host-name-of-more-than-32-bytes\n' >"$tmp/altered.txt"
run altered 0 parse --json --explain "$tmp/altered.txt"
holds altered out '"reason": "number-clamped", "message": "RTSPPort is 2147483647, the largest number a field holds, not 99999999999 as the line has it"'
holds altered out '"reason": "text-cut"'
holds altered out '"altered": 2}'
holds altered out '"RTSPPort": {"value": 2147483647, "state": "set", "line": 2, "reason": "number-clamped", "message": '
run altered_text 0 parse "$tmp/altered.txt"
has altered_text out 'RTSPPort               2147483647 (line 2: clamped, the line has 99999999999)'
has altered_text out 'HostName               "a-host-name-of-more-than-32-byte" (line 3: cut to 32 of its 33 bytes)'

# In JSON every text counts its lines by outcome.
run counts 0 parse --json "$tmp/mixed.txt" "$tmp/empty.txt"
holds counts out '"line_counts": {"taken": 1, "skipped": 2, "refused": 2, "ignored": 1, "altered": 0}, "warnings": []}'
holds counts out '"line_counts": {"taken": 0, "skipped": 0, "refused": 0, "ignored": 0, "altered": 0}, "warnings": [{"code": "empty-text", "message": "the text holds no line"}]}'

# A version that a refused line leaves as an earlier line gave it reads as
# major.minor; the JSON value stays the record's number.
printf 'Model=QN8163\nCapVersion=0102\nCapVersion=1.2\n' >"$tmp/version.txt"
run version_kept 0 parse "$tmp/version.txt"
holds version_kept out 'CapVersion             1.2 (line 3 refused: '
run version_json 0 parse --json "$tmp/version.txt"
holds version_json out '"CapVersion": {"value": 65538, "major": 1, "minor": 2, "state": "refused", "line": 3,'
holds version_json out '; CapVersion stays 1.2 (65538)", "value_line": 2}'
grep -q '65538 (line\|stays 65538' "$tmp/version_kept.out" "$tmp/version_json.out" && fail "version: the raw number shown"

# A byte-order mark hides the Model line; without --explain a warning
# names it, and the channel count says why it is 0.
printf '\357\273\277Model=QN8163\nHostName=x\n' >"$tmp/bom.txt"
printf '\357\273\277HostName=x\nModel=QN8163\n' >"$tmp/bom-other.txt"
for args in "parse" "parse --json"; do
  # shellcheck disable=SC2086
  run bom 0 $args "$tmp/bom.txt"
  has bom err "kestrova: warning: \"$tmp/bom.txt\" begins with a UTF-8 byte-order mark (the bytes EF BB BF), which becomes part of the first key, so its Model line is not read and the device counts as 0 channels; save the text without the mark"
done
run bom 0 parse "$tmp/bom.txt"
has bom out "ChannelCount           0 (no Model line: a byte-order mark hides line 1's)"
run bom_other 0 parse "$tmp/bom-other.txt"
has bom_other err "kestrova: warning: \"$tmp/bom-other.txt\" begins with a UTF-8 byte-order mark (the bytes EF BB BF), which becomes part of the first key, so line 1 is skipped; save the text without the mark"
has bom_other out "ChannelCount           1"
run bom_json 0 parse --json "$tmp/bom.txt"
holds bom_json out '"warnings": [{"code": "byte-order-mark", "message": "the text begins with a UTF-8 byte-order mark (the bytes EF BB BF), which becomes part of the first key, so its Model line is not read and the device counts as 0 channels; save the text without the mark"}, {"code": "no-model-line", '
# --explain names it at its line, with no warning besides.
run bom_explain 0 parse --explain "$tmp/bom.txt"
[ -s "$tmp/bom_explain.err" ] && fail "bom_explain: a warning besides the explanation"

# The input cap: refused in one line with status 2, the rest never read.
run zero 2 parse /dev/zero
has zero err 'kestrova: "/dev/zero" is larger than 64 MiB, more than any device text; not read'
[ -s "$tmp/zero.out" ] && fail "zero: unexpected stdout"
truncate -s 1G "$tmp/sparse"
run sparse 2 parse "$tmp/sparse"
[ "$(wc -l <"$tmp/sparse.err")" -eq 1 ] || fail "sparse: expected one line on stderr"
has sparse err "kestrova: \"$tmp/sparse\" is larger than 64 MiB, more than any device text; not read"
run sparse_stdin 2 parse <"$tmp/sparse"
has sparse_stdin err "kestrova: standard input is larger than 64 MiB, more than any device text; not read"
# A file is refused by its size, before any read: in 16 MiB of address
# space there is no room for what a read of 64 MiB would take.
if command -v prlimit >/dev/null && [ -z "${KESTROVA_SANITIZED:-}${KESTROVA_EMULATED:-}" ]; then
  for input in "$tmp/sparse" -; do
    prlimit --as=$((16 << 20)) "$kestrova" parse "$input" <"$tmp/sparse" >/dev/null 2>"$tmp/sparse.err"
    status=$?
    [ "$status" -eq 2 ] && grep -q "is larger than 64 MiB" "$tmp/sparse.err" ||
      fail "sparse $input: read before refused (status $status: $(cat "$tmp/sparse.err"))"
  done
fi
# A file whose size says 0, as those of /proc do, is read whole all the
# same, in reads that grow the buffer from a byte or two.
if [ -r /proc/self/environ ] && [ -z "${KESTROVA_EMULATED:-}" ]; then
  env -i Model=QN5463 "$kestrova" parse /proc/self/environ >"$tmp/proc.out" 2>"$tmp/proc.err"
  has proc out 'Model                  "QN5463"'
  has proc err 'kestrova: warning: "/proc/self/environ" has a NUL byte at byte offset 12; the text ends there (12 of 13 bytes parsed)'
fi
# Standard input part read already: only what is left counts.
truncate -s $(((64 << 20) + 4096)) "$tmp/over"
{ dd bs=8192 count=1 of=/dev/null status=none && "$kestrova" parse; } <"$tmp/over" >"$tmp/rest.out" 2>"$tmp/rest.err" ||
  fail "rest: the rest of a file within 64 MiB is refused: $(cat "$tmp/rest.err")"
holds rest err "has a NUL byte at byte offset 0"
rm -f "$tmp/over"
# The exact limit: a text of 64 MiB is read whole, from a file and from a
# pipe, and one byte more is refused, by its size or by the byte that the
# last read brings beyond it.
printf 'Model=QN5463\n' >"$tmp/limit"
truncate -s $((64 << 20)) "$tmp/limit"
for extra in 0 1; do
  [ "$extra" -eq 1 ] && truncate -s +1 "$tmp/limit"
  for via in file pipe; do
    if [ "$via" = file ]; then
      "$kestrova" parse "$tmp/limit" >"$tmp/limit.out" 2>"$tmp/limit.err"
      status=$?
      name="\"$tmp/limit\""
    else
      "$kestrova" parse < <(cat "$tmp/limit") >"$tmp/limit.out" 2>"$tmp/limit.err"
      status=$?
      name="standard input"
    fi
    if [ "$extra" -eq 0 ]; then
      want="kestrova: warning: $name has a NUL byte at byte offset 13; the text ends there (13 of 67108864 bytes parsed)"
      [ "$status" -eq 0 ] && [ "$(cat "$tmp/limit.err")" = "$want" ] && grep -qxF 'Model                  "QN5463"' "$tmp/limit.out" ||
        fail "limit $via: 64 MiB not read whole (status $status: $(cat "$tmp/limit.err"))"
    else
      [ "$status" -eq 2 ] && [ "$(cat "$tmp/limit.err")" = "kestrova: $name is larger than 64 MiB, more than any device text; not read" ] &&
        [ ! -s "$tmp/limit.out" ] || fail "limit $via: 64 MiB and 1 byte not refused (status $status: $(cat "$tmp/limit.err"))"
    fi
  done
done
rm -f "$tmp/limit"

# Memory follows the text, with --explain or without: the explanation
# keeps no note of a line, and writes each line's entry as the parse
# reaches it.
if command -v prlimit >/dev/null && [ -z "${KESTROVA_SANITIZED:-}${KESTROVA_EMULATED:-}${KESTROVA_COVERAGE:-}" ]; then
  head -c 4194304 /dev/zero | tr '\0' '\n' >"$tmp/ends.txt"
  printf 'HostName=x\n%.0s' $(seq 1 100000) >"$tmp/lines.txt"
  yes Unknown=1 | head -n 1000000 >"$tmp/million.txt"
  for args in "parse $tmp/ends.txt" "parse --explain $tmp/ends.txt" "parse $tmp/lines.txt" \
    "parse --explain $tmp/lines.txt" "parse --explain $tmp/million.txt" \
    "parse --explain --json $tmp/million.txt"; do
    # shellcheck disable=SC2086
    prlimit --as=$((96 << 20)) "$kestrova" $args >/dev/null 2>"$tmp/limit.err" ||
      fail "$args: exceeds 96 MiB of address space: $(cat "$tmp/limit.err")"
  done
  # Out of memory is status 3, named with the input that ran out; the
  # results of the inputs before it are kept.
  yes a=b | head -n 10000000 >"$tmp/forty-mb.txt"
  prlimit --as=$((32 << 20)) "$kestrova" parse --explain "$tmp/reasons.txt" \
    "$tmp/forty-mb.txt" >"$tmp/oom.out" 2>"$tmp/oom.err"
  status=$?
  [ "$status" -eq 3 ] || fail "oom: exit status $status, expected 3"
  has oom err "kestrova: \"$tmp/forty-mb.txt\": out of memory"
  has oom out "==> $tmp/reasons.txt <=="
  has oom out "ChannelCount           0 (KD4066 is read with no channels, although 'kestrova params --name KD4066' gives its family KD41x8 1 camera)"
  grep -qF "forty-mb" "$tmp/oom.out" && fail "oom: a result of the input that ran out of memory"
  # A list of files that memory cannot hold is named too.
  yes a | head -n 2000000 >"$tmp/long-list.txt"
  prlimit --as=$((32 << 20)) "$kestrova" parse --files-from "$tmp/long-list.txt" >/dev/null 2>"$tmp/oom_list.err"
  status=$?
  [ "$status" -eq 3 ] || fail "oom_list: exit status $status, expected 3"
  has oom_list err "kestrova: \"$tmp/long-list.txt\": out of memory"
  rm -f "$tmp/long-list.txt"
  rm -f "$tmp/forty-mb.txt"
fi

# fast entries: the entries of short plain lines, written in one piece,
# equal the entries of every other line (a tab, a DEL, a backslash, a DEL,
# a backslash or a control byte alone, a line longer than the short ones),
# line numbers and offsets of every width included, after a step of one
# and after a leap of thousands of empty lines, from one reason to another
# and back (an empty key every fifth line), and in a run of thousands of
# short lines after the last of the others.
awk 'BEGIN {
  for (i = 1; i <= 12000; i++) {
    s = ""; for (j = 0; j < (i <= 9000 ? i % 31 : i % 20) + 1; j++) s = s "x"
    if (i <= 9000) {
      if (i % 7 == 0) s = s "\t"
      if (i % 11 == 0) s = s "\177"
      if (i % 13 == 0) s = s "\\"
    }
    if (i % 5 == 0) s = "=" s
    if (i <= 9000) {
      if (i % 17 == 0) s = "\177"
      if (i % 19 == 0) s = "\\"
      if (i % 23 == 0) s = "\001"
    }
    print s
    if (i % 1000 == 0) for (j = 0; j < 10001; j++) print ""
  } }' >"$tmp/entries.txt"
run entries 0 parse --explain "$tmp/entries.txt"
awk '$0 != "" {
    shown = $0; gsub(/\\/, "\\x5c", shown); gsub(/\t/, "\\x09", shown); gsub(/\177/, "\\x7f", shown); gsub(/\001/, "\\x01", shown)
    why = $0 ~ /^=/ ? "the key is empty: nothing but blanks stands before the equals sign" : "the line has no equals sign; a setting is a key, an equals sign and a value"
    printf "line %d (byte %d): \"%s\"\n  skipped: %s\n", NR, offset, shown, why
  }
  { offset += length($0) + 1 }' "$tmp/entries.txt" >"$tmp/entries.want"
head -n 24000 "$tmp/entries.out" | cmp -s - "$tmp/entries.want" || fail "entries: an entry differs"

# A refused Model line before the one that decides the count names it.
printf '%s\n' 'Model=QN8163-WITH-A-VALUE-OF-MORE-THAN-40-BYTES-XXXX' 'HostName=x' 'Model=QN5463' >"$tmp/models.txt"
run models 0 parse --explain "$tmp/models.txt"
has models out '  refused: the model has 46 characters and begins with no long code; only a model that begins with one may have more than 40, so Model stays empty; line 3, the last Model line, decides the count: the device has 4 channels'
# The same with CR LF, each one line end, an empty first line included.
printf '\r\n' >"$tmp/models-first.txt"
sed 's/$/\r/' "$tmp/models.txt" >>"$tmp/models-first.txt"
run models_first 0 parse --explain "$tmp/models-first.txt"
has models_first out '  refused: the model has 46 characters and begins with no long code; only a model that begins with one may have more than 40, so Model stays empty; line 4, the last Model line, decides the count: the device has 4 channels'
# Several texts: a heading before each, an empty line between them.
run two 0 parse "$tmp/models.txt" "$tmp/models.txt"
[ "$(head -n 1 "$tmp/two.out")" = "==> $tmp/models.txt <==" ] || fail "two: the first line is not the first heading"
sed 's/$/\r/' "$tmp/models.txt" >"$tmp/models-crlf.txt"
run models_crlf 0 parse --explain "$tmp/models-crlf.txt"
has models_crlf out '  refused: the model has 46 characters and begins with no long code; only a model that begins with one may have more than 40, so Model stays empty; line 3, the last Model line, decides the count: the device has 4 channels'
# And with a lone CR, which ends a line too.
tr '\n' '\r' <"$tmp/models.txt" >"$tmp/models-cr.txt"
run models_cr 0 parse --explain "$tmp/models-cr.txt"
has models_cr out '  refused: the model has 46 characters and begins with no long code; only a model that begins with one may have more than 40, so Model stays empty; line 3, the last Model line, decides the count: the device has 4 channels'

# Every friendly name of the library whose 4th character is "0" is read
# with no channels, and the explanation says so with its family's cameras.
"$kestrova" models 2>/dev/null | awk 'substr($1, 4, 1) == "0" { print $1 }' >"$tmp/zero-models"
[ -s "$tmp/zero-models" ] || fail "zero-models: none found"
while read -r model; do
  cameras=$("$kestrova" params --name "$model" | awk '$1 == "CameraNumber" { print $2 }')
  printf 'Model=%s\nLocation=a\n' "$model" | "$kestrova" parse --explain - >"$tmp/zero.out" 2>&1
  grep -qF "is read with no channels: its 4th character is \"0\", so no per-channel key (Location, Preset, PTZEnabled) is taken, although 'kestrova params --name $model' gives its family " "$tmp/zero.out" &&
    grep -qE " $cameras cameras?\$" "$tmp/zero.out" &&
    grep -qxF "reading $model with no channels cost 1 line (line 2)" "$tmp/zero.out" ||
    fail "zero-models: $model: $(cat "$tmp/zero.out")"
done <"$tmp/zero-models"
# The note on what a model of no channels cost, after the counts: none
# without a per-channel line, each line named up to 8 of them, and the
# rest counted.
while IFS='|' read -r lines note; do
  { echo Model=KD4066; echo HostName=x; for _ in $(seq 1 "$lines"); do echo Location=x; done; } |
    "$kestrova" parse --explain - >"$tmp/cost.out" 2>&1
  got=$(sed -n '/^[0-9]* lines\{0,1\}: .* taken/{n;p;}' "$tmp/cost.out")
  [ "$got" = "$note" ] || fail "cost: $lines per-channel lines: got '$got', expected '$note'"
done <<'TABLE'
0|
1|reading KD4066 with no channels cost 1 line (line 3)
2|reading KD4066 with no channels cost 2 lines (lines 3 and 4)
8|reading KD4066 with no channels cost 8 lines (lines 3, 4, 5, 6, 7, 8, 9 and 10)
9|reading KD4066 with no channels cost 9 lines (lines 3, 4, 5, 6, 7, 8, 9, 10 and 1 more)
TABLE
# A model of 0 channels that is none of the library's keeps the plain words.
printf 'Model=ZZ9012\nLocation=a\n' | "$kestrova" parse --explain - >"$tmp/zero.out" 2>&1
grep -qF '  skipped: the model "ZZ9012" has "0" as its 4th character, so the device has 0 channels' "$tmp/zero.out" ||
  fail "zero-models: an unknown model: $(cat "$tmp/zero.out")"

# The explanation at the edges of its rules: one text, the entry of its
# last line. A model of exactly 3 characters, one short of the channel
# digit; a misspelt key on 2 channels; a list of separators alone, and one
# parted by another separator with no known name in it; a text of exactly
# its field's size and one byte more; preset keys whose digits end in 0 or
# run past one digit, a misspelt one whose channel or preset digit is 0,
# one with neither, which no form of a preset key is near, and a key of
# two characters, "-" and a digit; a version with nothing after its point,
# with one or two digits on either side of it or more, or with a second
# point; a refused version after one of 0; an unknown flag name of exactly
# 16 characters, the longest a name can be, and of 17; the largest number,
# with a leading zero, and one more.
while IFS='|' read -r text entry; do
  printf "$text" | "$kestrova" parse --explain - >"$tmp/edge.out" 2>&1
  last=$(grep -c '^line ' "$tmp/edge.out")
  got=$(awk -v n="$last" '/^line / { seen++ } seen == n && /^  / { print; exit }' "$tmp/edge.out")
  [ "$got" = "$entry" ] || fail "edge: $text: got '$got', expected '$entry'"
done <<'TABLE'
Model=ABC\n|  taken: Model is "ABC", a model that no table of this library knows, so the channel count is read from the model itself: a model of fewer than 4 characters gives the device 1 channel
Model=ABCD\n|  taken: Model is "ABCD", a model that no table of this library knows, so the channel count is read from the model itself: its 4th character, "D", gives the device 13 channels
Model=QN5463\nPreset0=x\n|  skipped: this device has 4 channels, so a preset key is "Preset", a channel digit 0 to F, "-" and a preset digit 0 to 9: "Preset0-0" is preset 0 of the first channel
Model=QN5463\nPrest=x\n|  ignored: no key that the library reads is "Prest"; the line has no effect
Model=QN5463\n-5=x\n|  ignored: no key that the library reads is "-5"; the line has no effect
Model=QN5463\nPresetx=x\n|  skipped: this device has 4 channels, so a preset key is "Preset", a channel digit 0 to F, "-" and one preset digit 0 to 9, such as "Preset0-3"
Model=QN5463\nPreset12=x\n|  skipped: this device has 4 channels, so a preset key is "Preset", a channel digit 0 to F, "-" and one preset digit 0 to 9, such as "Preset0-3"
Model=QN5463\nPrest0-0=x\n|  ignored: no key that the library reads is "Prest0-0"; the line has no effect: did you mean "Preset0-0"?
Model=QN5463\nPrest1-0=x\n|  ignored: no key that the library reads is "Prest1-0"; the line has no effect: did you mean "Preset1-0"?
Model=QN8163\nPrest0=x\n|  ignored: no key that the library reads is "Prest0"; the line has no effect: did you mean "Preset0"?
Model=QN8163\nPrest10=x\n|  ignored: no key that the library reads is "Prest10"; the line has no effect: did you mean "Preset0"?
Model=QN5463\nCapVersion=1.\n|  refused: "1." is not a version: a version is up to 4 digits, two of the major number and two of the minor, such as 0102 for 1.2; CapVersion stays -1
Model=ABC2\nPTZEnable1=1\n|  ignored: no key that the library reads is "PTZEnable1"; the line has no effect: did you mean "PTZEnabled1"?
Model=QN5463\nVideoCodec=, ,\n|  taken: the list names nothing; VideoCodec stays 0
Model=QN5463\nVideoCodec=ABC;DEF\n|  refused: no name of the list is a video codec name that this library knows: ABC;DEF; the names are JPEG, H263, MP4V; VideoCodec stays 0
Model=QN5463\nHostName=abcdefghijklmnopqrstuvwxyz012345\n|  taken: HostName is "abcdefghijklmnopqrstuvwxyz012345"
Model=QN5463\nHostName=abcdefghijklmnopqrstuvwxyz0123456\n|  taken: HostName is "abcdefghijklmnopqrstuvwxyz012345", the first 32 of the value's 33 bytes
Model=QN5463\nCapVersion=0000\n|  taken: CapVersion is 0.0 (0)
Model=QN5463\nEvent=02147483647\n|  taken: Event is 2147483647
Model=QN5463\nEvent=2147483648\n|  taken: Event is 2147483647, the largest number a field holds, not 2147483648 as the line has it
\r\nModel=QN8163-WITH-A-VALUE-OF-MORE-THAN-40-BYTES-XXXX\r\nModel=QN5463\r\n|  taken: Model is "QN5463"; its 4th character, "4", gives the device 4 channels
Model=QN5463\nCapVersion=1.5\n|  refused: "1.5" is not a version: a version is up to 4 digits, two of the major number and two of the minor, so 1.5 is written 0105; CapVersion stays -1
Model=QN5463\nCapVersion=0000\nCapVersion=x\n|  refused: "x" is not a version: a version is up to 4 digits, two of the major number and two of the minor, such as 0102 for 1.2; CapVersion stays 0.0 (0)
Model=QN5463\nVideoCodec=JPEG,QQQQQQQQQQQQQQQQ\n|  taken: VideoCodec is now 1 (JPEG); unknown video codec names: QQQQQQQQQQQQQQQQ
Model=QN5463\nVideoCodec=JPEG,QQQQQQQQQQQQQQQQQ\n|  taken: VideoCodec is now 1 (JPEG); unknown video codec names: QQQQQQQQQQQQQQQQQ (longer than any name)
Model=QN5463\nCapVersion=12.34\n|  refused: "12.34" is not a version: a version is up to 4 digits, two of the major number and two of the minor, so 12.34 is written 1234; CapVersion stays -1
Model=QN5463\nCapVersion=123.4\n|  refused: "123.4" is not a version: a version is up to 4 digits, two of the major number and two of the minor, such as 0102 for 1.2; CapVersion stays -1
Model=QN5463\nCapVersion=1..\n|  refused: "1.." is not a version: a version is up to 4 digits, two of the major number and two of the minor, such as 0102 for 1.2; CapVersion stays -1
Model=QN5463\nCapVersion=1.234\n|  refused: "1.234" is not a version: a version is up to 4 digits, two of the major number and two of the minor, such as 0102 for 1.2; CapVersion stays -1
TABLE

# The LF of a CR LF is no line of its own, the first line's included.
printf '\r\nModel=QN5463\r\nx\r\n' | "$kestrova" parse --explain - >"$tmp/crlf-first.out" 2>&1
[ "$(grep '^line ' "$tmp/crlf-first.out")" = 'line 2 (byte 2): "Model=QN5463"
line 3 (byte 16): "x"' ] || fail "crlf-first: $(grep '^line ' "$tmp/crlf-first.out")"
# A line is shown whole up to 72 characters; of a longer one, its first 72
# and its length.
x72=$(head -c 72 /dev/zero | tr '\0' x)
printf '%s\n' "$x72" "${x72}y" | "$kestrova" parse --explain - >"$tmp/shown.out" 2>&1
[ "$(grep '^line ' "$tmp/shown.out")" = "line 1 (byte 0): \"$x72\"
line 2 (byte 73): \"$x72\"... (73 characters)" ] || fail "shown: $(grep '^line ' "$tmp/shown.out")"

# In JSON, an entry names the key of every line that has one, a line whose
# value is blanks alone included; a line with no equals sign has none.
printf 'Model=QN5463\nHostName =  \t \nno equals\n=x\n' >"$tmp/keys.txt"
run keys 0 parse --json --explain "$tmp/keys.txt"
/usr/bin/python3 - "$tmp/keys.out" >"$tmp/keys.got" <<'PY' || fail "keys: not valid JSON"
import json, sys
for entry in json.loads(open(sys.argv[1]).read())["lines"]:
    print(entry["line"], json.dumps(entry["key"]), entry["reason"])
PY
printf '%s\n' '1 "Model" model' '2 "HostName" blank-value' '3 null no-equals-sign' '4 "" empty-key' >"$tmp/keys.want"
cmp -s "$tmp/keys.got" "$tmp/keys.want" || fail "keys: $(cat "$tmp/keys.got")"

# A long run of plain lines of at most 24 bytes, with no other entry
# between them to pass the block on: many blocks of fast entries
# (megabytes of them, far more than a block that is never passed on could
# hold), the same as the plain road.
awk 'BEGIN { for (i = 1; i <= 100000; i++) printf "no-equals-%d\n", i }' >"$tmp/run.txt"
run run 0 parse --explain "$tmp/run.txt"
awk '{ printf "line %d (byte %d): \"%s\"\n  skipped: the line has no equals sign; a setting is a key, an equals sign and a value\n", NR, offset, $0
  offset += length($0) + 1 }' "$tmp/run.txt" >"$tmp/run.want"
head -n 200000 "$tmp/run.out" | cmp -s - "$tmp/run.want" || fail "run: a fast entry differs"
[ "$(sed -n 200001p "$tmp/run.out")" = "100000 lines: 0 taken, 100000 skipped, 0 refused, 0 ignored; empty lines are not counted" ] ||
  fail "run: the summary after the entries: $(sed -n 200001p "$tmp/run.out")"

if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "parse tool tests passed"
