#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The library as hosts take it in: installed into a prefix and consumed
# through its CMake package and pkg-config; the Debian packages built,
# installed on this machine, used and removed again; and the binary
# interface compared with its baseline.
#
# Installing and removing the packages changes the machine, so it happens
# only in CI (CI=true) or when asked with KESTROVA_SYSTEM_PACKAGES=1; outside
# CI the stage then refuses to run over kestrova packages that are already
# installed, rather than remove them. Otherwise that step is skipped and
# said so.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
out=${BUILD_DIR:-build/ci-packaging}
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
jobs=${JOBS:-$(nproc)}
version=$(bash scripts/version.sh)
IFS=. read -r major minor patch build <<<"$version"
# The library's file, which its soname's link (libkestrova.so.4) names.
library=libkestrova.so.$major.$minor.$patch
# The explanation library's, and its soname's (its own version, 1.0.0).
explain_library=libkestrova_explain.so.1.0.0
explain_so=libkestrova_explain.so.1
packages=(libkestrova4 libkestrova-explain1 libkestrova-dev kestrova-tools)

step() { echo "--- $*"; }
# quiet LOG COMMAND...: runs COMMAND with its output in LOG, shown only when
# it fails.
quiet() {
  local log=$out/$1
  shift
  "$@" >"$log" 2>&1 || { cat "$log" >&2; fail "failed: $*"; }
}
fail() {
  echo "packaging: $*" >&2
  exit 1
}
# expect_lib PROGRAM DIR: PROGRAM loads libkestrova.so.4 from DIR.
expect_lib() {
  local found
  found=$(ldd "$1" | sed -n 's/^[[:space:]]*libkestrova\.so\.4 => \([^ ]*\) .*/\1/p')
  [ "$(readlink -f "$(dirname "$found")")" = "$(readlink -f "$2")" ] ||
    fail "$1 loads libkestrova.so.4 from '${found:-nowhere}', not from $2"
}
# build_consumers NAME [CMAKE_PREFIX_PATH]: the consumer through the CMake
# package and through pkg-config (PKG_CONFIG_PATH as the caller set it).
build_consumers() {
  local name=$1 prefix_path=${2:-}
  quiet "consumer-$name-cmake.log" cmake -S tests/consumer -B "$out/consumer-$name-cmake" \
    ${prefix_path:+-DCMAKE_PREFIX_PATH="$prefix_path"}
  quiet "consumer-$name-cmake-build.log" cmake --build "$out/consumer-$name-cmake"
  mkdir -p "$out/consumer-$name-pc"
  quiet "consumer-$name-pc.log" make -C tests/consumer OUT="$out/consumer-$name-pc"
}

step "man page"
warnings=$(groff -man -ww -z -Tutf8 docs/kestrova.1 2>&1)
[ -z "$warnings" ] || fail "kestrova(1) has roff warnings:"$'\n'"$warnings"

# --- A prefix of the host's choosing ------------------------------------
step "cmake --install into a temporary prefix"
quiet local-configure.log cmake -S . -B "$out/local" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTROVA_WERROR=ON -DKESTROVA_BUILD_TESTS=OFF
quiet local-build.log cmake --build "$out/local" -j"$jobs"
prefix=$out/prefix
quiet install.log cmake --install "$out/local" --prefix "$prefix"
# Each file once: a tree configured in one of this tree's own folders (its
# bench/ or fuzz/) would add its whole install to this one's.
twice=$(sed -n 's/^-- \(Installing\|Up-to-date\): //p' "$out/install.log" | sort | uniq -d)
[ -z "$twice" ] || fail "cmake --install installed these more than once:"$'\n'"$twice"
libdir=$prefix/$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$out/local/CMakeCache.txt")
for f in "$libdir/libkestrova.so.4" "$libdir/libkestrova.so" "$prefix/include/kestrova.h" \
         "$libdir/$explain_so" "$libdir/libkestrova_explain.so" "$prefix/include/kestrova_explain.h" \
         "$libdir/pkgconfig/kestrova-explain.pc" \
         "$libdir/cmake/kestrova/kestrovaConfig.cmake" \
         "$libdir/cmake/kestrova/kestrovaConfigVersion.cmake" \
         "$libdir/cmake/kestrova/kestrovaTargets.cmake" "$libdir/pkgconfig/kestrova.pc" \
         "$prefix/bin/kestrova" "$prefix/share/man/man1/kestrova.1.gz" \
         "$prefix/share/bash-completion/completions/kestrova" \
         "$prefix/share/doc/kestrova/system-information.md" "$prefix/share/doc/kestrova/models.md"; do
  [ -e "$f" ] || fail "the install lacks ${f#"$prefix"/}"
done
[ "$(readlink "$libdir/libkestrova.so.4")" = "$library" ] ||
  fail "libkestrova.so.4 does not point at $library"
[ "$(readlink "$libdir/$explain_so")" = "$explain_library" ] ||
  fail "$explain_so does not point at $explain_library"

# The tool finds the library by its relative run path, wherever the tree is.
mv "$prefix" "$out/prefix-moved"
[ "$(env -u LD_LIBRARY_PATH "$out/prefix-moved/bin/kestrova" --version)" = "kestrova $version" ] ||
  fail "the installed tool does not run from a moved prefix"
mv "$out/prefix-moved" "$prefix"

step "consumer through find_package and pkg-config"
export PKG_CONFIG_PATH=$libdir/pkgconfig
[ "$(pkg-config --modversion kestrova)" = "$version" ] || fail "kestrova.pc has the wrong version"
[ "$(pkg-config --variable=includedir kestrova)" = "$prefix/include" ] ||
  fail "kestrova.pc names the wrong include directory"
build_consumers prefix "$prefix"
"$out/consumer-prefix-cmake/consumer"
expect_lib "$out/consumer-prefix-cmake/consumer" "$libdir"
LD_LIBRARY_PATH=$(pkg-config --variable=libdir kestrova) "$out/consumer-prefix-pc/consumer"
LD_LIBRARY_PATH=$libdir expect_lib "$out/consumer-prefix-pc/consumer" "$libdir"
# The explanation library's C host, through kestrova::explain and through
# kestrova-explain.pc.
[ "$(pkg-config --modversion kestrova-explain)" = "$version" ] || fail "kestrova-explain.pc has the wrong version"
quiet explain-consumer-cmake.log cmake -S tests/explain/consumer -B "$out/explain-consumer-cmake" \
  -DCMAKE_PREFIX_PATH="$prefix"
quiet explain-consumer-cmake-build.log cmake --build "$out/explain-consumer-cmake"
quiet explain-consumer-cmake-run.log "$out/explain-consumer-cmake/explain_consumer"
grep -qF "$libdir/$explain_so" <<<"$(ldd "$out/explain-consumer-cmake/explain_consumer")" ||
  fail "the kestrova::explain host does not load $libdir/$explain_so"
# shellcheck disable=SC2046 # pkg-config's flags, one word each
cc -std=c99 -Wall -Wextra -Wpedantic -pedantic-errors -Werror $(pkg-config --cflags kestrova-explain) \
  -o "$out/explain-consumer-pc" tests/explain/c_host_test.c $(pkg-config --libs kestrova-explain)
quiet explain-consumer-pc-run.log env LD_LIBRARY_PATH="$(pkg-config --variable=libdir kestrova-explain)" \
  "$out/explain-consumer-pc"
unset PKG_CONFIG_PATH

# A host that asks for MAJOR.x takes any later MAJOR.y; nothing else
# matches: not the next build, the next minor version, nor another major.
wanted="$major $major.0 $major.$minor $version $major.$minor.$patch.$((build + 1))"
wanted+=" $major.$((minor + 1)) $((major + 1)) $((major - 1))"
expected="$major:1;$major.0:1;$major.$minor:1;$version:1;$major.$minor.$patch.$((build + 1)):0"
expected+=";$major.$((minor + 1)):0;$((major + 1)):0;$((major - 1)):0"
mkdir -p "$out/version-rule"
cat >"$out/version-rule/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.16)
project(version_rule NONE)
foreach(wanted $wanted)
  find_package(kestrova \${wanted} CONFIG QUIET)
  list(APPEND found "\${wanted}:\${kestrova_FOUND}")
  unset(kestrova_DIR CACHE)
endforeach()
message(STATUS "found \${found}")
EOF
rule=$(cmake -S "$out/version-rule" -B "$out/version-rule/build" -DCMAKE_PREFIX_PATH="$prefix" |
       sed -n 's/^-- found //p')
[ "$rule" = "$expected" ] || fail "find_package version rule: $rule, not $expected"

# shellcheck source=scripts/checks/deb-packages.sh
. scripts/checks/deb-packages.sh

# shellcheck source=scripts/checks/installed-packages.sh
. scripts/checks/installed-packages.sh

# --- The binary interface -----------------------------------------------
step "ABI check"
bash scripts/checks/abi-check.sh "$out/deb"

# The guard itself: in a copy of the tree with a record one field longer,
# the check must fail and say so; then, with the record as it was, in one
# whose explanation library no longer exports KestrovaExplain_Free. A
# comparison that silently sees nothing (no debug information, types
# filtered out) would pass here.
step "ABI check catches a changed record and a dropped export"
copy=$out/abi-fault
mkdir -p "$copy"
tar -C "$root" --exclude=./.git --exclude='./build*' --exclude=./out -cf - . | tar -C "$copy" -xf -
sed -i 's/^\(    char Name\)\[40\];/\1[44];/' "$copy/include/kestrova.h"
grep -q '^    char Name\[44\];' "$copy/include/kestrova.h" || fail "could not alter the copy's header"
# The library's own field table refuses such a header when it is built; the
# copy builds without it, so that what is proven here is the ABI check.
sed -i '/^  base\/record_fields\.cpp$/d' "$copy/src/CMakeLists.txt"
grep -q 'record_fields\.cpp' "$copy/src/CMakeLists.txt" && fail "could not leave the field table out of the copy"
if bash "$copy/scripts/checks/abi-check.sh" "$copy/build" >"$out/abi-fault.txt" 2>&1; then
  cat "$out/abi-fault.txt"
  fail "the ABI check passed a ServerParam that grew by four bytes"
fi
grep -q "type size changed from 496 to 500" "$out/abi-fault.txt" ||
  { cat "$out/abi-fault.txt"; fail "the ABI check failed without naming the change"; }
cp include/kestrova.h "$copy/include/kestrova.h"
cp src/CMakeLists.txt "$copy/src/CMakeLists.txt"
sed -i '/^ *KestrovaExplain_Free;$/d' "$copy/explain/api/exports.map"
grep -q 'KestrovaExplain_Free' "$copy/explain/api/exports.map" && fail "could not take KestrovaExplain_Free out of the copy's exports"
if bash "$copy/scripts/checks/abi-check.sh" "$copy/build" >"$out/abi-fault-explain.txt" 2>&1; then
  cat "$out/abi-fault-explain.txt"
  fail "the ABI check passed an explanation library without KestrovaExplain_Free"
fi
grep -q "differs from tests/abi/libkestrova_explain\.so\.1\.abi" "$out/abi-fault-explain.txt" &&
  grep -q "1 Removed function" "$out/abi-fault-explain.txt" && grep -q "KestrovaExplain_Free" "$out/abi-fault-explain.txt" ||
  { cat "$out/abi-fault-explain.txt"; fail "the ABI check failed without naming the explanation library's removed export"; }
grep -q "libkestrova\.so\.4 matches the baseline" "$out/abi-fault-explain.txt" ||
  { cat "$out/abi-fault-explain.txt"; fail "the ABI check does not pass the unchanged libkestrova beside it"; }
echo "abi-check: a record four bytes longer and a dropped KestrovaExplain_Free each fail it, named"
echo "packaging: all checks passed"
