#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer programs (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer; leaks are caught too) and fuzzes every target
# at the same time for a bounded time, on top of its seed corpus. A crash,
# leak, timeout or running out of memory fails the run; the input that did
# it is left in out/fuzz/artifacts/<target>/, and `out/fuzz/fuzz/fuzz_<target>
# FILE` replays it. Copied into fuzz/regressions/<target>/, it becomes part
# of the test suite. The programs build in a tree of their own, out/fuzz
# (preset fuzz).
#
# usage: scripts/dev/fuzz.sh [--seconds N] [--workers N] [--corpus DIR] [TARGET...]
#   --seconds N   fuzzing time of each target (default 60)
#   --workers N   fuzzing processes per target (default: the cores shared
#                 out among the targets, 1 to 3; "max": all of the cores)
# JOBS=N caps the build's jobs and the fuzzing processes that run at once:
# with fewer than one a target, the targets take turns.
#   --corpus DIR  keep each target's growing corpus in DIR/<target>; without
#                 it the seeds are copied to a scratch folder that is thrown
#                 away, so the committed corpus is never changed
# Per target, fuzz/<target>.dict is passed as -dict and the lines of
# fuzz/<target>.options as further libFuzzer flags.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=60
workers=
corpus_root=
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --workers) workers=$2; shift 2 ;;
    --corpus) corpus_root=$2; shift 2 ;;
    -h|--help) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done

build=out/fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"${JOBS:-$(nproc)}" >/dev/null

if [ ${#targets[@]} -eq 0 ]; then
  for seeds in "$build"/fuzz/*.seeds; do targets+=("$(basename "$seeds" .seeds)"); done
fi
cores=${JOBS:-$(nproc)}
if [ -z "$workers" ] || [ "$workers" = max ]; then
  cap=3
  [ "$workers" = max ] && cap=$cores
  workers=$(( cores / ${#targets[@]} ))
  [ "$workers" -lt 1 ] && workers=1
  [ "$workers" -gt "$cap" ] && workers=$cap
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
[ -n "$corpus_root" ] || corpus_root=$scratch/corpus

export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1

run_target() {
  local t=$1 corpus=$corpus_root/$1 artifacts=$build/artifacts/$1 dir
  mkdir -p "$corpus"
  rm -rf "$artifacts" && mkdir -p "$artifacts"
  while read -r dir; do
    [ -d "$dir" ] && cp -n "$dir"/* "$corpus"/ 2>/dev/null || true
  done < "$build/fuzz/$t.seeds"
  ls "$corpus" | wc -l > "$scratch/$t.before"
  local args=(-fork="$workers" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048
              -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0
              -artifact_prefix="$artifacts/")
  [ -f "fuzz/$t.dict" ] && args+=(-dict="fuzz/$t.dict")
  if [ -f "fuzz/$t.options" ]; then
    while read -r flag; do
      case "$flag" in ""|\#*) ;; *) args+=("$flag") ;; esac
    done < "fuzz/$t.options"
  fi
  "$build/fuzz/fuzz_$t" "${args[@]}" "$corpus" > "$scratch/$t.log" 2>&1
}

# As many targets at once as their processes fit in the cores; the others
# start as those end.
at_once=$(( cores / workers ))
[ "$at_once" -lt 1 ] && at_once=1
echo "fuzz: ${targets[*]}: ${seconds} s each, $workers process(es) per target, $at_once target(s) at once"
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$at_once" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  { status=0; run_target "$t" || status=$?; echo "$status" >"$scratch/$t.status"; } &
  running=$((running + 1))
done
wait

failed=()
for t in "${targets[@]}"; do
  status=$(cat "$scratch/$t.status")
  # Fork mode reports "#<executions>: cov: ..." as it goes; the last counts.
  execs=$(grep -oE "^#[0-9]+" "$scratch/$t.log" | tail -1 | tr -d "#" || true)
  found=$(ls "$build/artifacts/$t" | wc -l)
  echo "fuzz: $t: ${execs:-0} executions, corpus $(cat "$scratch/$t.before") -> $(ls "$corpus_root/$t" | wc -l) inputs"
  if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
    failed+=("$t")
    echo "fuzz: $t FAILED (exit status $status); its log ends:"
    grep -v -E '^(#[0-9]+|INFO: |  NEW_FUNC)' "$scratch/$t.log" | tail -40
    for a in "$build/artifacts/$t"/*; do
      [ -e "$a" ] && echo "fuzz: $t: input kept in $a ($(wc -c < "$a") bytes)"
    done
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: failed targets: ${failed[*]}"
  exit 1
fi
echo "fuzz: no crash, leak, timeout or memory exhaustion"
