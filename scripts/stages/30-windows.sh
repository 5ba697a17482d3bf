#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows build: 64- and 32-bit kestrova.dll and kestrova_explain.dll,
# the tool and the whole test suite cross-built with warnings as errors and
# run under Wine (the DLL hosts once per ANSI code page), then each install
# tree checked (presets win64 and win32).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

# A Wine prefix of the stage's own, made afresh; no display is needed for
# console programs, and the .NET and HTML engines that Wine would offer to
# download are switched off.
export WINEPREFIX="$root/build/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
start=$SECONDS
# One Wine server for every program of the stage, instead of one a start.
wineserver -p
trap 'wineserver -k || true' EXIT
wineboot -i
echo "wine prefix ready ($((SECONDS - start)) s)"

jobs=${JOBS:-$(nproc)}
for preset in win64 win32; do
  build=out/$preset
  echo "--- $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  ctest --preset "$preset" -j"$jobs"
  ctest --test-dir "$build" -R '^(explain_)?dll_tables$' -V | grep -E -- '-- (exports|imports|version):'

  prefix="$build/install"
  rm -rf "$prefix"
  cmake --install "$build" --prefix "$prefix" > /dev/null
  # Every file of the install tree that docs/building.md's table names.
  for file in bin/kestrova.dll bin/kestrova.exe include/kestrova.h lib/kestrova.def \
              lib/libkestrova.dll.a lib/kestrova.lib lib/cmake/kestrova/kestrovaConfig.cmake \
              lib/pkgconfig/kestrova.pc bin/kestrova_explain.dll include/kestrova_explain.h \
              lib/kestrova_explain.def lib/libkestrova_explain.dll.a lib/kestrova_explain.lib \
              lib/pkgconfig/kestrova-explain.pc; do
    if [ ! -s "$prefix/$file" ]; then
      echo "install tree lacks $file" >&2
      exit 1
    fi
  done
  echo "install tree: $(cd "$prefix" && find . -type f | sort | tr '\n' ' ')"
done
