#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Compares the binary interface of freshly built libraries, libkestrova and
# libkestrova_explain, with the committed baselines in tests/abi/, and
# fails with libabigail's report when an exported function, a signature, a
# record's size or a field's offset changed, when a constant of
# kestrova.h did, when a soname did, or when a library needs another
# shared library.
#
#   scripts/checks/abi-check.sh [BUILD_DIR]            check (default build/abi)
#   scripts/checks/abi-check.sh --update [BUILD_DIR]   write new baselines
#
# A build directory that does not exist yet is configured and built here,
# with debug information, which the comparison needs. A baseline is only
# ever replaced on purpose: a change that hosts must not notice leaves it as
# it is; a deliberate, compatible addition is reviewed in the diff of the
# baseline; anything else needs a new major version and soname.
set -euo pipefail
cd "$(dirname "$0")/../.."

update=0
if [ "${1:-}" = "--update" ]; then
  update=1
  shift
fi
build=${1:-build/abi}
baseline_dir=tests/abi
constants_baseline=$baseline_dir/kestrova.h.constants
# Each library: its CMake target, its link in the build tree, its soname.
libraries=("kestrova libkestrova.so libkestrova.so.4" "kestrova_explain libkestrova_explain.so libkestrova_explain.so.1")

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVA_BUILD_TESTS=OFF \
        -DKESTROVA_BUILD_TOOLS=OFF >/dev/null
fi

# What DWARF cannot carry: the values of the header's constants (status
# codes, buffer sizes, counts, the major version). The minor, patch and build
# numbers move with every release and are no part of the interface.
constants() {
  local work
  work=$(mktemp -d)
  {
    echo '#include <stdio.h>'
    echo '#include "kestrova.h"'
    echo 'int main(void) {'
    "${CC:-cc}" -E -dM -x c -Iinclude include/kestrova.h |
      sed -n 's/^#define \(KESTROVA_[A-Z0-9_]*\) .*/\1/p' | sort |
      grep -vxE 'KESTROVA_H|KESTROVA_CALL|KESTROVA_EXPORT|KESTROVA_VERSION_(MINOR|PATCH|BUILD|STRING)' |
      while read -r name; do
        echo "  printf(\"%s %lld\\n\", \"$name\", (long long)($name));"
      done
    echo '  return 0;'
    echo '}'
  } >"$work/constants.c"
  "${CC:-cc}" -std=c99 -Iinclude -o "$work/constants" "$work/constants.c"
  "$work/constants"
  rm -rf "$work"
}

# The library's own view of its interface: the exported functions and the
# types they reach, as declared in the public header. Source paths are made
# relative so that the baseline does not depend on where the tree lies.
abi_dump() {
  abidw --exported-interfaces-only --headers-dir include --drop-private-types \
        --drop-undefined-syms --no-corpus-path --no-comp-dir-path --no-show-locs \
        --type-id-style hash "$library" |
    sed "s|path='$PWD/|path='|"
}

# check_library TARGET LINK SONAME: builds TARGET and compares its library,
# found by its link LINK in the build tree, with tests/abi/SONAME.abi; sets
# status=1 on a difference or when it does not build (returns 1 when it
# cannot compare at all).
check_library() {
  local target=$1 soname=$3
  if ! cmake --build "$build" -j"${JOBS:-$(nproc)}" --target "$target" >"$build/build-$target.log" 2>&1; then
    echo "abi-check: the $target library does not build:" >&2
    grep -m 5 'error' "$build/build-$target.log" >&2 || tail -5 "$build/build-$target.log" >&2
    status=1
    return 0
  fi
  library=$(readlink -f "$build/$2")
  abi_baseline=$baseline_dir/$soname.abi
  # The soname is the interface's name: hosts record it when they link.
  actual_soname=$(readelf -d "$library" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
  if [ "$actual_soname" != "$soname" ]; then
    echo "abi-check: the $target library's soname is '$actual_soname', not $soname" >&2
    status=1
    return 0
  fi
  # Without debug information abidiff sees only the symbol names and would
  # pass a changed record without a word, so a build without it is refused.
  if ! readelf -S --wide "$library" | grep -q ' \.debug_info '; then
    echo "abi-check: $library has no debug information; configure the build" \
         "with -DCMAKE_BUILD_TYPE=RelWithDebInfo or Debug" >&2
    return 1
  fi
  abi_dump >"$build/$soname.abi"
  declared=$(grep -c '<function-decl ' "$build/$soname.abi" || true)
  exported=$(grep -c '<elf-symbol ' "$build/$soname.abi" || true)
  if [ "$declared" -lt "$exported" ]; then
    echo "abi-check: the debug information of $library declares $declared of its" \
         "$exported exported functions; the comparison would miss their types" >&2
    return 1
  fi

  if [ "$update" -eq 1 ]; then
    mkdir -p "$baseline_dir"
    cp "$build/$soname.abi" "$abi_baseline"
    echo "abi-check: wrote $abi_baseline from $library"
    return 0
  fi

  # No --headers-dir2 and --drop-private-types here: the baseline has no
  # source locations, so every one of its types would count as private and
  # its changes would be filtered out unseen. The baseline is already cut
  # down to the public header, and only what the exported functions reach is
  # compared.
  if ! abidiff --fail-no-debug-info --exported-interfaces-only --show-bytes \
               "$abi_baseline" "$library" >"$build/abidiff-$soname.txt"; then
    echo "abi-check: the binary interface differs from $abi_baseline:" >&2
    cat "$build/abidiff-$soname.txt" >&2
    status=1
  fi
  # The libraries the loader must find beside it, which abidiff does not
  # compare: a new one is a new requirement on every host's machine.
  needed() { readelf -d "$library" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort; }
  if ! needed | diff -u --label "$abi_baseline" --label "$library" \
         <(sed -n "s/.*<dependency name='\(.*\)'\/>.*/\1/p" "$abi_baseline" | sort) - \
         >"$build/needed-$soname.diff"; then
    echo "abi-check: the libraries it needs differ from $abi_baseline:" >&2
    cat "$build/needed-$soname.diff" >&2
    status=1
  fi
  [ "$status" -ne 0 ] || echo "abi-check: $soname matches the baseline:" \
    "$(grep -c '<elf-symbol ' "$abi_baseline") functions, $(grep -c '<class-decl ' "$abi_baseline") records"
}

status=0
for entry in "${libraries[@]}"; do
  # shellcheck disable=SC2086 # three words
  check_library $entry || exit 1
done
if [ "$update" -eq 1 ]; then
  constants >"$constants_baseline"
  echo "abi-check: wrote $constants_baseline"
  exit 0
fi
if ! constants | diff -u --label "$constants_baseline" --label "include/kestrova.h" \
                      "$constants_baseline" - >"$build/constants.diff"; then
  echo "abi-check: constants of the header differ from $constants_baseline:" >&2
  cat "$build/constants.diff" >&2
  status=1
fi
if [ "$status" -ne 0 ]; then
  echo "abi-check: if the change is meant and compatible, review it and run" \
       "scripts/checks/abi-baseline.sh" >&2
  exit 1
fi
echo "abi-check: the header's $(wc -l <"$constants_baseline") constants match the baseline"
