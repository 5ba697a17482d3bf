#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the benchmarks (preset bench: Release, in a tree of its own,
# out/bench), runs the suite with JSON output and
# prints the ratios that the performance targets are set in: per text,
# parse/floor and inih/parse and, for the 1 MiB texts, cost per byte
# against the 16-channel text; per lookup, lookup/record copy. Then writes
# docs/performance.md with the figures of this run and the chart
# docs/throughput.png.
#
#   bash scripts/dev/bench.sh           full run (about two minutes), writes docs/
#   bash scripts/dev/bench.sh --smoke   every benchmark for a few iterations,
#                                   prints the table, writes nothing
#
# REPETITIONS (default 9) and MIN_TIME (seconds per repetition, default
# 0.1) tune the full run. Each figure is the fastest of the repetitions,
# which are interleaved at random: load on a shared machine only ever adds
# time, so the fastest is the nearest to what the code costs, for the
# references as much as for the library.
set -euo pipefail
cd "$(dirname "$0")/../.."

smoke=0
if [ "${1:-}" = "--smoke" ]; then smoke=1; fi
build=out/bench
out=${OUT_DIR:-$build/results}

cmake --preset bench >/dev/null
cmake --build --preset bench -j"${JOBS:-$(nproc)}" >/dev/null
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
mkdir -p "$out"
json="$out/bench.json"

if [ "$smoke" = 1 ]; then
  args=(--benchmark_min_time=0.01)
else
  args=(--benchmark_min_time="${MIN_TIME:-0.1}" --benchmark_repetitions="${REPETITIONS:-9}"
        --benchmark_enable_random_interleaving=true)
fi
if ! "$build/bench/kestrova_bench" "${args[@]}" --benchmark_format=console \
  --benchmark_out="$json" --benchmark_out_format=json >"$out/console.txt" 2>&1; then
  cat "$out/console.txt" >&2
  exit 1
fi

# name, time in ns, text size: the fastest repetition of each benchmark.
figures="$out/figures.tsv"
jq -r '.benchmarks[]
       | select(.run_type == "iteration")
       | [.run_name,
          (.real_time * ({"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[.time_unit])),
          (.text_bytes // 0)]
       | @tsv' "$json" |
  awk -F'\t' '!($1 in t) || $2 < t[$1] { t[$1] = $2; n[$1] = $3 }
               END { for (k in t) printf "%s\t%s\t%s\n", k, t[k], n[k] }' | sort >"$figures"

# The ratio table, markdown, with each target and whether this run met it;
# a smoke run's few iterations measure nothing, so it judges no target.
table="$out/ratios.md"
awk -F'\t' -v smoke="$smoke" '
  { time[$1] = $2; size[$1] = $3 }
  function t(name) {
    if (!(name in time)) { printf "missing benchmark %s\n", name > "/dev/stderr"; exit 2 }
    return time[name]
  }
  function row(what, value, target, met) {
    printf "| %s | %.2f | %s | %s |\n", what, value, target,
           (target == "" ? "" : smoke ? "(smoke run)" : (met ? "yes" : "**no**"))
  }
  END {
    print "| Ratio | This run | Target | Met |"
    print "|---|---:|---|---|"
    split("camera_1ch camera_presets_lf server_16ch server_16ch_every_key flag_lists_every_length " \
          "one_line_1MiB terminators_1MiB flag_lists_1MiB", texts, " ")
    for (i = 1; i in texts; i++) {
      x = texts[i]
      p = t("Kestrova_ParseSysInfo/" x)
      r = p / t("Ref_Floor/" x)
      row("parse / floor, " x, r, x == "server_16ch" ? "<= 1.25" : "", r <= 1.25)
      r = t("Ref_Inih/" x) / p
      row("inih / parse, " x, r, ">= 12", r >= 12)
    }
    base = t("Kestrova_ParseSysInfo/server_16ch") / size["Kestrova_ParseSysInfo/server_16ch"]
    for (i = 5; i in texts; i++) {
      x = texts[i]
      r = (t("Kestrova_ParseSysInfo/" x) / size["Kestrova_ParseSysInfo/" x]) / base
      row("parse cost per byte, " x " / server_16ch", r, "<= 1.5", r <= 1.5)
    }
    copy = t("Ref_RecordCopy/memcpy")
    assign = t("Ref_RecordCopy/assignment")
    split("Kestrova_GetParamForServer/last_row Kestrova_GetParamForServer/first_row " \
          "Kestrova_GetParamForServer/prefixed Kestrova_GetParamForServer/unsupported " \
          "Kestrova_GetParamForServerByFriendlyName/last_row " \
          "Kestrova_GetParamForServerByFriendlyName/first_row " \
          "Kestrova_GetMappingFriendlyName/last_row Kestrova_GetMappingFriendlyName/first_row " \
          "Kestrova_GetMappingFriendlyName/prefixed Kestrova_GetMappingFriendlyName/unsupported " \
          "Kestrova_EnumerateSupportingMode+Free", lookups, " ")
    for (i = 1; i in lookups; i++) {
      x = lookups[i]
      worst = x == "Kestrova_GetParamForServer/last_row"
      r = t(x) / copy
      row(x " / memcpy record copy", r, worst ? "<= 3" : "", r <= 3)
      if (worst) {
        r = t(x) / assign
        row(x " / assignment record copy", r, "<= 3", r <= 3)
      }
    }
  }' "$figures" >"$table"

times="$out/times.md"
awk -F'\t' '
  BEGIN { print "| Benchmark | Time | Text bytes | Throughput |"; print "|---|---:|---:|---:|" }
  $1 !~ /\/size_/ {
    tp = $3 > 0 ? sprintf("%.0f MB/s", $3 / $2 * 1e3) : ""
    tm = $2 >= 1e6 ? sprintf("%.2f ms", $2 / 1e6) : ($2 >= 1e3 ? sprintf("%.2f us", $2 / 1e3) : sprintf("%.1f ns", $2))
    printf "| `%s` | %s | %s | %s |\n", $1, tm, ($3 > 0 ? $3 : ""), tp
  }' "$figures" >"$times"

cat "$table"
echo
echo "(raw results: $json)"
[ "$smoke" = 1 ] && exit 0

# Throughput against text size: the 16-channel text tiled to each size.
series="$out/throughput.dat"
awk -F'\t' '
  $1 ~ /\/size_/ {
    split($1, part, "/"); n = $3
    mbs = n / $2 * 1e3
    if (part[1] == "Kestrova_ParseSysInfo") parse[n] = mbs
    else if (part[1] == "Ref_Inih") inih[n] = mbs
    else if (part[1] == "Ref_Floor") floor_[n] = mbs
    sizes[n] = 1
  }
  END {
    print "# bytes parse inih floor (MB/s)"
    m = 0; for (n in sizes) list[++m] = n + 0
    for (i = 2; i <= m; i++) for (j = i; j > 1 && list[j - 1] > list[j]; j--) { t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
    for (i = 1; i <= m; i++) { n = list[i]; printf "%d %.1f %.1f %.1f\n", n, parse[n], inih[n], floor_[n] }
  }' "$figures" >"$series"

cpu=$(lscpu 2>/dev/null | sed -n 's/^Model name: *//p' | head -1)
compiler=$(c++ --version | head -1)
when=$(date -u +%Y-%m-%d)

# The chart names its run, and its axes are fixed, so that two runs' charts
# can be laid side by side.
mkdir -p docs
terminal="pngcairo size 900,560 font 'sans,10'"
gnuplot -e 'set terminal pngcairo' 2>/dev/null || terminal="png size 900,560"
gnuplot <<EOF
set terminal $terminal
set output 'docs/throughput.png'
set title "System-information text: throughput against size (the 16-channel text tiled)\n$when, ${cpu//\"/}, $build_type build" noenhanced
set xlabel 'text size, bytes'
set ylabel 'throughput, MB/s'
set logscale xy
set xrange [256:2097152]
set yrange [10:30000]
set grid
set key top left
set format x '%.0s %cB'
plot '$series' using 1:4 with linespoints title 'floor: two-pass memchr line scan', \
     '' using 1:2 with linespoints title 'Kestrova\_ParseSysInfo', \
     '' using 1:3 with linespoints title 'inih ini\_parse\_string + handler'
EOF

# The device texts of bench/data, one list item each, for the page.
describe_texts() {
  local f name what ends
  for f in bench/data/*.txt; do
    name=$(basename "$f" .txt)
    if grep -q $'\r' "$f"; then ends="CR LF"; else ends="LF"; fi
    case $name in
      camera_1ch) what="a single-channel camera, short values, three presets" ;;
      camera_presets_lf) what="a single-channel camera with long values (a 196-character RTSP access name, a location longer than its 32 characters) and twenty presets, of which the parser reaches the first ten" ;;
      server_16ch) what="a 16-channel video server: every per-channel key and all ten presets of each channel" ;;
      server_16ch_every_key) what="a 16-channel video server that sends every key in every form it has: blanks around equals signs and after commas, lower-case channel digits, every flag name, presets of up to 32 characters" ;;
      flag_lists_every_length) what="the three flag-list keys with every number of names, from none to all of their table, in turns and with two kinds of spacing" ;;
      *) what="a device text" ;;
    esac
    echo "- \`$name\` ($(wc -c <"$f") bytes, $(wc -l <"$f") lines, $ends): $what."
  done
}

stack="$out/stack.md"
bash scripts/dev/stack-usage.sh >"$stack"

{
  cat <<EOF
# Performance

How fast the library answers a host, measured as ratios against references
run in the same binary, on the same machine, in the same run: ratios hold
on a noisy machine where absolute times do not.

## Method

\`bench/kestrova_bench\` (Google Benchmark) holds every measurement:

- \`Kestrova_ParseSysInfo/<text>\`: the exported parse into a record that
  was cleared once, as a host re-reading a device parses into the same
  record again and again.
- \`Ref_Floor/<text>\`: the floor. Two passes over the same bytes, each
  finding every line end with \`memchr\` and touching the first byte of
  each line. The parser reads the text twice as well, and must also find
  the equals sign, trim, match keys and store values; a parser that visits
  every line in both passes cannot go below this. The floor is given the
  text's length; the parser finds the terminator itself. On a text of
  empty lines the parser does go below it; "The floor and empty lines"
  below says why.
- \`Ref_Inih/<text>\`: inih's \`ini_parse_string\` (Debian libinih-dev,
  release 55, default settings) with a handler that recognises the same
  17 keys, per-channel and preset suffixes included, and stores their
  values into a \`SysInfo\`: \`strcmp\` against the key names, \`strtol\`
  for numbers, a bounded copy for text, \`strcmp\` on each flag-list token.
- \`Kestrova_GetMappingFriendlyName\`, \`Kestrova_GetParamForServer\`,
  \`Kestrova_GetParamForServerByFriendlyName\`: identification strings of the
  first friendly-name row (\`QN5463-ABCDEFGHIJ\`), the last
  (\`KD4107-ABCDEFGHIJ\`), a long prefix (\`KD5063-1T-MOVA\`) and an
  unsupported device. All have 14 characters or more, so every mapping
  tries the long prefixes first.
- \`Ref_RecordCopy\`: a 496-byte copy of a \`ServerParam\`, once as the
  compiler writes a record assignment and once through the C library's
  \`memcpy\`. The lookup targets are set against the faster of the two.
- \`Kestrova_EnumerateSupportingMode+Free\`: the list export and its release
  (92 allocations and 92 releases; no target).

The device texts, in bench/data/:

EOF
  describe_texts
  cat <<EOF

\`camera_1ch\`, \`camera_presets_lf\` and \`server_16ch\` also carry keys
that no table row knows, as devices send them. Three pathological texts of
1 MiB are made by the benchmark: \`one_line_1MiB\` (one line and no
terminator), \`terminators_1MiB\` (nothing but CR LF pairs),
\`flag_lists_1MiB\` (flag-list lines of 298 characters, known names and
unknown ones). The chart's texts are the 16-channel text tiled to sizes
from 512 bytes to 1 MiB.

Every figure is the fastest of ${REPETITIONS:-9} repetitions of at least
${MIN_TIME:-0.1} s each, interleaved at random. Load on a shared machine
only ever adds time, so the fastest repetition is the nearest to what the
code costs, for the references as much as for the library; the ratios
are taken between these.
\`bash scripts/dev/bench.sh\` reproduces the run and rewrites this page and the
chart; the chart's title carries the date, the processor and the build
type, and its axes keep the same range from run to run.

## This run

$when; $cpu; $(nproc --all) cores; $compiler; $build_type build.

EOF
  cat "$table"
  cat <<EOF

![Throughput against text size](throughput.png)

### Times (fastest repetition)

EOF
  cat "$times"
  cat <<EOF

## What bounds the figures

- The parse reads the text twice: the model line decides how every line
  is read, also the lines above it, so it is found before any other key
  is matched, and the floor is two passes too. The parse locates lines
  64 bytes at a time by bit masks of line ends and equals signs, and
  takes a line's end and its first equals sign from the same masks at
  once (found one after the other, as before 2027-01-03, the 16-channel
  text took 2.54 us, now 2.21); it passes over runs of empty lines at
  once, finds the model key by its first two bytes and keeps the value
  store inline; what remains per line is the key match against the 16
  names, the channel and preset suffix checks and the zero-filled 32-byte
  copy of every preset and location. On the 16-channel text that is
  about 9 ns a line, 1.15 to 1.2 times the floor. Testing the four end
  bytes of key and value for blanks at once, in place of the trimming
  loops, was measured as well and was slower.
- inih is itself a fast single-pass parser: on lines this short its cost
  is close to ours per line, and its own time moves from run to run on
  this machine, so the ratio on the 16-channel text is 13.4 to 15.6,
  depending on the run.
- Two texts stay near or under 12 times inih. On \`camera_1ch\` (25
  lines) what a parse costs whatever its lines weighs more: the model pass
  over the whole text takes about 24 ns of the parse's 229 (a build
  without it took 205 ns; a model pass that walks the lines by their
  marks, in place of searching for the name's first two bytes, took the
  parse to 317 ns), and the text's length is found before either pass.
  The ratio was 11.5 to 12.0 in five runs on 2027-01-03, with inih
  at 2.6 to 2.8 us; the parse would need about 218 ns to stay at 12
  whatever inih's run. On \`flag_lists_1MiB\` a name stands every 5 to 7
  bytes: the parse spends about 2.6 ns a name, line handling included,
  inih about 28 ns (a \`strchr\`, a copy and a \`strcmp\` for each), so
  the ratio is 10.9 to 11.6; the model pass costs 29 us of its 388, as
  nearly every 64-byte block there holds a capital M (MP4V, MJPEG,
  MCAST). Comparing both bytes of the pair in every block made that
  text 2.5 % faster and the device texts slower; compares of a flag
  name with every name of its length without a branch, and of a long
  prefix as one word, were measured too, and did not pay.
- A flag-list line holds a name every 5 to 7 bytes (the codec names have
  four characters). The commas of a value are found as bits, 64 bytes
  and then 16 at a time, so where each token ends is known before the
  token before it is matched, and the matches of a line's tokens overlap;
  a search of each token's comma from its start, as before, made every
  token wait for the one before it. Only a value's last bytes, fewer than
  16, are read token by token, a four-character name and its comma by one
  8-byte read. Each token is trimmed; one of four characters is compared
  as one word with every four-character name of its table at once, any
  other is packed into two words and compared with the names of its
  length; no count branches on whether a name is known. The 16-channel
  text asks one key match and one copy per 32 bytes. So the flag-list
  texts cost about 1.2 times as much per byte (\`flag_lists_1MiB\` 1.20,
  \`flag_lists_every_length\` 1.19 on 2026-12-25, from 1.52 and 1.43 with
  the comma search of each token; about 3.3 ns a name on the 1 MiB text,
  line handling included, from 4.7), bounded by their names per byte, not
  by their size: the cost stays linear. Trimming in one 16-byte window
  and a perfect hash over every name of a table were measured as well and
  were slower here.
- The lookups are a hash probe over the friendly names' first six
  characters and a family copy of fixed moves, whatever the row: the
  first and the last row cost the same, under two C-library copies of the
  record.

## The floor and empty lines

On \`terminators_1MiB\` the parse takes a fraction of the floor's time. The
floor visits every line: one \`memchr\` call per line and pass, and on this
text a line (its CR, then its LF) is two bytes long, so the floor makes a
million calls, each costing a call's fixed set-up for two bytes of work.
The parse does not visit lines that cannot matter. Its model pass
searches the whole text for the model key's first two bytes, a block at
a time, and looks only at the lines where they stand, here none. Its key
pass finds a line end where a line should begin and passes over the
whole run of line ends at once, from the bit mask of line ends of each
64-byte block, since an empty line has no equals sign and can change
nothing. Both passes cost per byte here, the floor per line. The floor
is the least a parser that visits every line of both passes can spend;
on texts made of real lines, every line holds a key that the key pass
must read, and the parse stays above the floor.

## Google Benchmark's DEBUG warning

The benchmark prints \`***WARNING*** Library was built as DEBUG. Timings
may be affected.\` Debian's libbenchmark-dev is compiled without
\`NDEBUG\`, and the library reports that of itself. It concerns the
framework's own compiled code only: the runner that picks the number of
iterations, starts and stops the timers between batches, gathers the
repetitions and writes the reports, all outside the timed loop or paid
once per batch of many iterations. The timed loop (\`for (auto _ :
state)\`) is inline code from the header, compiled into
\`kestrova_bench\` with this build's flags, and the measured code, the
library and the references, is built by this project with the flags of
the build type above. The warning does not change how the library or the
references are optimised, and it touches the library's figures and the
references' alike, so the ratios stand.

## Heap and stack

The parse and the lookups take no heap memory: \`tests/sysinfo_alloc_test.cpp\`
(the parse, on the 16-channel text and the pathological shapes) and
\`tests/lookup_alloc_test.cpp\` (every friendly name, long prefix and an
unsupported string through the three lookups) count every allocation of
the process while they run, through counting replacements of the C
allocator (glibc) and of operator new; the list export's 92 allocations
show that the counter sees the library's heap.

The stack each export can reach, from GCC's \`-fstack-usage\` and
\`-fcallgraph-info=su\` (\`bash scripts/dev/stack-usage.sh\`, Release build): the
frames of the library's own functions along the deepest chain of calls.
C library functions are named but not counted; their frames are not in
the graph.
EOF
  if grep -q -e '^Recursion' -e 'dynamic size' "$stack"; then
    echo "The notes under the table name what keeps a figure from being a bound."
  else
    echo "No function has a frame of dynamic size and none recurses, so the figures"
    echo "bound the library's own stack whatever the text."
  fi
  echo
  cat "$stack"
  # The Python binding's figures (bindings/python/bench/) and the tool's
  # fleet figures (scripts/dev/bench-tool.sh) are measured apart; the sections
  # that hold them, from the first to the end of the page, are kept as they
  # stand.
  sed -n '/^## \(The Python binding\|The tool over a fleet\)/,$p' docs/performance.md | sed '1s/^/\n/'
} >"$out/performance.md"
mv "$out/performance.md" docs/performance.md
echo "wrote docs/performance.md and docs/throughput.png"
