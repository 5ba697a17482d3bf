#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The tool over a fleet, each figure beside its reference, measured in the
# same run on inputs generated into a temporary folder:
#
#   kestrova map -          over 1 000 000 identification strings, against
#                           awk '{print $1}' over the same file (target: no slower),
#                           output dropped, and again through a pipe that
#                           counts the lines of both output streams; and
#                           over 1 000 000 of which a sixth are unsupported,
#                           each with its line on standard error, against
#                           awk '{print $0}' (target: no slower)
#   kestrova parse --json   over 2 000 small system-information texts,
#                           against cat of the same files (target: at most 3x)
#   kestrova parse --explain
#                           on a 64 MiB text of 32 M short lines, against the
#                           plain parse of it (targets: at most 3x its time,
#                           at most 2x its peak resident memory)
#
# Each figure is the fastest of RUNS (default 9) runs, the tool's and its
# reference's in turn: load on a shared machine only ever adds time. Builds the tool (Release) in a tree of its
# own unless KESTROVA is given.
#
#   bash scripts/dev/bench-tool.sh
#   KESTROVA=build/release/tools/kestrova RUNS=15 bash scripts/dev/bench-tool.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${RUNS:-9}
if [ -z "${KESTROVA:-}" ]; then
  build=${BUILD_DIR:-build/bench-tool}
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKESTROVA_BUILD_TESTS=OFF \
    -DKESTROVA_WERROR=ON >/dev/null
  cmake --build "$build" -j"${JOBS:-$(nproc)}" --target kestrova_cli >/dev/null
  KESTROVA=$build/tools/kestrova
fi
kestrova=$KESTROVA
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The identification strings: every friendly name and every long code with
# device characters behind it, and some that no device has.
#   fleet SEED SCALE UNSUPPORTED CODED: a million strings; of each SCALE,
#   UNSUPPORTED are of no device and CODED - UNSUPPORTED begin with a long code.
"$kestrova" models 2>/dev/null | awk '{print $1}' >"$tmp/names"
fleet() {
  awk -v n=1000000 -v seed="$1" -v scale="$2" -v unsupported="$3" -v coded="$4" '
    { names[c++] = $1 }
    END {
      codes[0] = "QN5063-4K"; codes[1] = "KD5063-1K"; codes[2] = "KD5063-1T"
      srand(seed)
      for (i = 0; i < n; i++) {
        r = int(rand() * scale)
        if (r < unsupported) printf "XX%08d-NOSUCH\n", i
        else if (r < coded) printf "%s%05d\n", codes[r % 3], i % 100000
        else printf "%s-%08d\n", names[i % c], i
      }
    }' "$tmp/names"
}
fleet 12 100 1 10 >"$tmp/ids"                  # one in a hundred of no device
fleet 13 600 100 160 >"$tmp/ids-unsupported"   # a sixth of no device

# The texts: the two sample devices, each in 1 000 copies that differ in
# host name and location, as a fleet's texts do.
mkdir "$tmp/texts"
for i in $(seq 1 1000); do
  sed "s/^HostName=.*/HostName=cam-$i/; s/^Location=Hall/Location=Hall $i/" \
    samples/camera-1ch.txt >"$tmp/texts/camera-$i.txt"
  sed "s/^HostName=.*/HostName=server-$i/" samples/server-4ch.txt >"$tmp/texts/server-$i.txt"
done

# The long text: 32 M lines of one letter and no equals sign, 64 MiB, the
# most lines that the input cap lets in, each of them explained.
{ yes a || true; } | head -n $((32 << 20)) >"$tmp/short-lines.txt"

# fastest TOOL REFERENCE: the fastest run of each, in seconds, the two run
# in turn so that load on the machine falls on both alike; output dropped.
fastest() {
  local best_tool="" best_ref="" start end t i
  for i in $(seq 1 "$runs"); do
    start=$(date +%s%N)
    "$1" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    t=$((end - start))
    if [ -z "$best_tool" ] || [ "$t" -lt "$best_tool" ]; then best_tool=$t; fi
    start=$(date +%s%N)
    "$2" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    t=$((end - start))
    if [ -z "$best_ref" ] || [ "$t" -lt "$best_ref" ]; then best_ref=$t; fi
  done
  awk -v a="$best_tool" -v b="$best_ref" 'BEGIN { printf "%.3f %.3f\n", a / 1e9, b / 1e9 }'
}

map_fleet() { "$kestrova" map - <"$tmp/ids"; }
awk_fleet() { awk '{print $1}' "$tmp/ids"; }
map_unsupported() { "$kestrova" map - <"$tmp/ids-unsupported"; }
awk_unsupported() { awk '{print $0}' "$tmp/ids-unsupported"; }
map_piped() { "$kestrova" map - <"$tmp/ids" 2>&1 | wc -l; }
awk_piped() { awk '{print $1}' "$tmp/ids" 2>&1 | wc -l; }
parse_fleet() { "$kestrova" parse --json "$tmp"/texts/*.txt; }
cat_fleet() { cat "$tmp"/texts/*.txt; }

# A warm cache for both sides.
cat "$tmp/ids" "$tmp/ids-unsupported" "$tmp"/texts/*.txt >/dev/null
read -r map_time awk_time < <(fastest map_fleet awk_fleet)
read -r unsupported_time awk_unsupported_time < <(fastest map_unsupported awk_unsupported)
read -r piped_time awk_piped_time < <(fastest map_piped awk_piped)
read -r parse_time cat_time < <(fastest parse_fleet cat_fleet)
explain_long() { "$kestrova" parse --explain "$tmp/short-lines.txt"; }
parse_long() { "$kestrova" parse "$tmp/short-lines.txt"; }
read -r explain_time plain_time < <(fastest explain_long parse_long)
# peak KIND: the peak resident memory of a parse of the long text, in MiB.
peak() {
  local args=()
  [ "$1" = explain ] && args=(--explain)
  /usr/bin/python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print(round(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024))' \
    "$kestrova" parse "${args[@]}" "$tmp/short-lines.txt"
}
explain_rss=$(peak explain)
plain_rss=$(peak plain)

awk_name=$(readlink -f "$(command -v awk)")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
met() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t) ? "yes" : "**no**" }'; }
map_ratio=$(ratio "$map_time" "$awk_time")
unsupported_ratio=$(ratio "$unsupported_time" "$awk_unsupported_time")
piped_ratio=$(ratio "$piped_time" "$awk_piped_time")
parse_ratio=$(ratio "$parse_time" "$cat_time")
explain_ratio=$(ratio "$explain_time" "$plain_time")
rss_ratio=$(ratio "$explain_rss" "$plain_rss")
echo "$(date -u +%F); $(nproc --all) cores; fastest of $runs runs"
echo
echo "| Measurement | Tool | Reference | Ratio | Target | Met |"
echo "|---|---:|---:|---:|---|---|"
echo "| \`kestrova map -\`, 1 000 000 identification strings | ${map_time} s | ${awk_time} s (\`$(basename "$awk_name") '{print \$1}'\`) | ${map_ratio} | <= 1 | $(met "$map_ratio" 1) |"
echo "| \`kestrova map -\`, the same, both streams through a pipe to \`wc -l\` | ${piped_time} s | ${awk_piped_time} s (\`$(basename "$awk_name") '{print \$1}'\`, the same) | ${piped_ratio} | <= 1 | $(met "$piped_ratio" 1) |"
echo "| \`kestrova map -\`, 1 000 000 identification strings, a sixth unsupported (a line on standard error each) | ${unsupported_time} s | ${awk_unsupported_time} s (\`$(basename "$awk_name") '{print \$0}'\`) | ${unsupported_ratio} | <= 1 | $(met "$unsupported_ratio" 1) |"
echo "| \`kestrova parse --json\`, 2 000 texts | ${parse_time} s | ${cat_time} s (\`cat\`) | ${parse_ratio} | <= 3 | $(met "$parse_ratio" 3) |"
echo "| \`kestrova parse --explain\`, 64 MiB of 32 M lines: time | ${explain_time} s | ${plain_time} s (\`kestrova parse\`) | ${explain_ratio} | <= 3 | $(met "$explain_ratio" 3) |"
echo "| \`kestrova parse --explain\`, 64 MiB of 32 M lines: peak memory | ${explain_rss} MiB | ${plain_rss} MiB (\`kestrova parse\`) | ${rss_ratio} | <= 2 | $(met "$rss_ratio" 2) |"
