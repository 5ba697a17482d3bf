#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The explanation library as a host finds it once installed: the build
# tree installed into a scratch prefix, the C host built against it
# through the CMake package (kestrova::explain) and through pkg-config
# (kestrova-explain), and run; the library's soname, and its exports, the
# three functions alone.
#   install_test.sh BUILD_DIR SOURCE_DIR WORK_DIR C_COMPILER NM
set -uo pipefail
build=$1 src=$2 work=$3 cc=$4 nm=$5
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
lib=$(find "$prefix" -name 'libkestrova_explain.so.1' | head -n1)
[ -n "$lib" ] || { echo "FAIL: no libkestrova_explain.so.1 installed" >&2; exit 1; }
libdir=$(dirname "$lib")
[ -f "$prefix/include/kestrova_explain.h" ] || fail "kestrova_explain.h is not installed"

soname=$(readelf -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libkestrova_explain.so.1 ] || fail "the soname is '$soname'"
exports=$("$nm" -D --defined-only "$lib" | awk '$2 ~ /^[TDBRVWiu]$/ {print $3}' | sort | paste -sd ' ')
[ "$exports" = "KestrovaExplain_Free KestrovaExplain_Id KestrovaExplain_SysInfo" ] ||
  fail "the library exports: $exports"

if cmake -S "$src/tests/explain/consumer" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_C_COMPILER="$cc" >"$work/cmake.log" 2>&1 && cmake --build "$work/cmake" >>"$work/cmake.log" 2>&1; then
  LD_LIBRARY_PATH=$libdir "$work/cmake/explain_consumer" >/dev/null || fail "the CMake package's host fails"
else
  cat "$work/cmake.log" >&2
  fail "the host does not build through find_package(kestrova) and kestrova::explain"
fi

pc_flags=$(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --cflags --libs kestrova-explain) ||
  fail "pkg-config does not find kestrova-explain"
# shellcheck disable=SC2086
if "$cc" -std=c99 -pedantic-errors -Wall -Werror "$src/tests/explain/c_host_test.c" $pc_flags \
    -o "$work/pc_host" 2>"$work/pc.log"; then
  LD_LIBRARY_PATH=$libdir "$work/pc_host" >/dev/null || fail "the pkg-config host fails"
else
  cat "$work/pc.log" >&2
  fail "the host does not build through pkg-config"
fi
[ "$status" -eq 0 ] && rm -rf "$work"
exit "$status"
