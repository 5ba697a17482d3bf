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
packages=(libkestrova4 libkestrova-dev kestrova-tools)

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

# --- The Debian packages ------------------------------------------------
step "Debian packages"
quiet deb-configure.log cmake -S . -B "$out/deb" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTROVA_WERROR=ON -DKESTROVA_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr
quiet deb-build.log cmake --build "$out/deb" -j"$jobs"
quiet cpack.log cpack -G DEB --config "$out/deb/CPackConfig.cmake" -B "$out/deb/packages"
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
deb() { echo "$out/deb/packages/$1_${version}-1_${arch}.deb"; }
for p in "${packages[@]}"; do
  [ -f "$(deb "$p")" ] || fail "no package $(basename "$(deb "$p")")"
  dpkg-deb -f "$(deb "$p")" Package Version Depends
done
# has PACKAGE PATH...: each path is in the package.
has() {
  local package=$1 list path
  shift
  list=$(dpkg-deb -c "$(deb "$package")" | awk '{print $6}')
  for path in "$@"; do
    grep -qx "\./$path" <<<"$list" || fail "$package lacks /$path"
  done
}
has libkestrova4 "usr/lib/$multiarch/libkestrova.so.4" "usr/lib/$multiarch/$library"
has libkestrova-dev usr/include/kestrova.h "usr/lib/$multiarch/libkestrova.so" \
  "usr/lib/$multiarch/cmake/kestrova/kestrovaConfig.cmake" \
  "usr/lib/$multiarch/pkgconfig/kestrova.pc"
has kestrova-tools usr/bin/kestrova usr/share/man/man1/kestrova.1.gz \
  usr/share/bash-completion/completions/kestrova
# The documents that kestrova.h and kestrova(1) name, with the library that
# both the header's and the tool's packages depend on.
has libkestrova4 usr/share/doc/kestrova/system-information.md usr/share/doc/kestrova/models.md
for doc in system-information.md models.md; do
  dpkg-deb --fsys-tarfile "$(deb libkestrova4)" | tar -xO "./usr/share/doc/kestrova/$doc" | cmp -s - "docs/$doc" ||
    fail "libkestrova4's /usr/share/doc/kestrova/$doc is not docs/$doc"
  grep -q "$doc" include/kestrova.h docs/kestrova.1 || fail "neither the header nor the man page names $doc"
done
grep -qF '/usr/share/doc/kestrova/' docs/kestrova.1 || fail "kestrova(1) does not say where the packages install its documents"
# The library and its development files install for amd64 and arm64 side
# by side; the tool is one a machine.
for p in "${packages[@]}"; do
  want=same
  [ "$p" != kestrova-tools ] || want=no
  [ "$(dpkg-deb -f "$(deb "$p")" Multi-Arch)" = "$want" ] ||
    fail "$p has Multi-Arch: '$(dpkg-deb -f "$(deb "$p")" Multi-Arch)', not '$want'"
done
# A cross build's packages take their dependencies from their binaries'
# version needs (scripts/release/needs.py depends), where dpkg-shlibdeps has
# no runtime of the target to read; on this machine's own packages that
# reading gives what dpkg-shlibdeps wrote.
rm -rf "$out/deb-files"
for p in libkestrova4 kestrova-tools; do dpkg-deb -x "$(deb "$p")" "$out/deb-files"; done
for pair in "libkestrova4:usr/lib/$multiarch/$library" kestrova-tools:usr/bin/kestrova; do
  p=${pair%%:*}
  shlibdeps=$(dpkg-deb -f "$(deb "$p")" Depends | tr ',' '\n' | sed 's/^ *//' | grep -v '^libkestrova' | paste -sd, | sed 's/,/, /g')
  read=$(/usr/bin/python3 scripts/release/needs.py depends "$out/deb-files/${pair#*:}" --skip libkestrova)
  [ "$read" = "$shlibdeps" ] || fail "$p: dpkg-shlibdeps wrote '$shlibdeps', its binary's needs give '$read'"
  echo "$p: $read, as dpkg-shlibdeps wrote"
done
! dpkg-deb -c "$(deb libkestrova4)" | grep -q 'libkestrova\.so$' ||
  fail "the runtime package holds the unversioned link"
dpkg-deb --ctrl-tarfile "$(deb libkestrova4)" | tar -xO ./shlibs | grep -qx "libkestrova 4 libkestrova4 (>= .*)" ||
  fail "libkestrova4 has no shlibs entry"
dpkg-deb --ctrl-tarfile "$(deb libkestrova4)" | tar -xO ./triggers | grep -qx "activate-noawait ldconfig" ||
  fail "libkestrova4 has no ldconfig trigger"
# The symbols file names the nine exports, no more and no fewer:
# dpkg-gensymbols at its strictest (-c4) compares it with the packaged
# library's dynamic symbols. A copy without one export must fail it.
# symbols_match SYMBOLS: SYMBOLS is the packaged library's symbols file.
symbols_match() {
  dpkg-gensymbols -c4 -plibkestrova4 -v"$version-1" -P"$out/runtime-root" -e"$out/runtime-root/usr/lib/$multiarch/$library" \
    -I"$1" -O"$out/symbols-generated" >"$out/gensymbols.log" 2>&1
}
rm -rf "$out/runtime-root"
dpkg-deb -R "$(deb libkestrova4)" "$out/runtime-root"
[ -f "$out/runtime-root/DEBIAN/symbols" ] || fail "libkestrova4 has no symbols file"
[ "$(grep -c '^ Kestrova_[A-Za-z]*@Base ' "$out/runtime-root/DEBIAN/symbols")" = 9 ] ||
  fail "the symbols file does not name nine exports"
symbols_match "$out/runtime-root/DEBIAN/symbols" ||
  { cat "$out/gensymbols.log" >&2; fail "the symbols file does not match the library's exports"; }
grep -v '^ Kestrova_GetVersionInfo@' "$out/runtime-root/DEBIAN/symbols" >"$out/symbols-missing-one"
if symbols_match "$out/symbols-missing-one"; then
  fail "dpkg-gensymbols passed a symbols file without Kestrova_GetVersionInfo"
fi
grep -q '+ *Kestrova_GetVersionInfo@Base' "$out/gensymbols.log" ||
  { cat "$out/gensymbols.log" >&2; fail "dpkg-gensymbols failed without naming the missing export"; }
echo "symbols file: the nine exports, as dpkg-gensymbols -c4 reads the library; one left out fails it"
dpkg-deb -f "$(deb libkestrova-dev)" Depends | grep -qF "libkestrova4 (= ${version}-1)" ||
  fail "libkestrova-dev does not depend on its own libkestrova4"

step "lintian"
# No error, and no warning but these, each for its reason:
#   initial-upload-closes-no-bugs  the first revision of a package entering
#       Debian's own archive closes the bug that announced it; these
#       packages are built outside the archive and have no such bug.
# The runtime and tools packages each override one tag themselves, with its
# reason (cmake/debian/*.lintian-overrides).
accepted_warnings="initial-upload-closes-no-bugs"
debs=()
for p in "${packages[@]}"; do debs+=("$(deb "$p")"); done
lintian --display-info --show-overrides "${debs[@]}" 2>&1 |
  grep -v '^running with root privileges' >"$out/lintian.txt" || true
# One line a tag and package: the level, the package, the tag, how often.
awk '/^[EWIO]: / { n[$1 " " $2 " " $3]++ } END { for (k in n) print "  " k, "(" n[k] ")" }' \
  "$out/lintian.txt" | sort
# Nor any hardening tag, at any level: the binaries are built hardened
# (cmake/KestrovaHardening.cmake). The one the tools package overrides, with
# its reason (cmake/debian/kestrova-tools.lintian-overrides), is lintian's
# count of functions, not a missing flag.
unexpected=$(awk -v ok=" $accepted_warnings " '
  /^E: / || (/^W: / && index(ok, " " $3 " ") == 0) || (/^[EWI]: / && $3 ~ /^hardening-/)' "$out/lintian.txt")
[ -z "$unexpected" ] || fail "lintian:"$'\n'"$unexpected"
grep -q '^O: libkestrova4: maintscript-calls-ldconfig' "$out/lintian.txt" ||
  fail "lintian no longer sees the ldconfig call that libkestrova4 overrides; drop the override"
grep -q '^O: kestrova-tools: hardening-no-fortify-functions' "$out/lintian.txt" ||
  fail "lintian no longer counts the tool as unfortified; drop the override of kestrova-tools"
for p in "${packages[@]}"; do
  dpkg-deb --fsys-tarfile "$(deb "$p")" | tar -xO "./usr/share/doc/$p/copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "$p has no machine-readable copyright file"
done
[ "$(dpkg-deb -f "$(deb libkestrova4)" Maintainer)" = "kestrova maintainers <maintainers@kestrova.invalid>" ] ||
  fail "the packages name the maintainer $(dpkg-deb -f "$(deb libkestrova4)" Maintainer)"

# shellcheck source=scripts/checks/installed-packages.sh
. scripts/checks/installed-packages.sh

# --- The binary interface -----------------------------------------------
step "ABI check"
bash scripts/checks/abi-check.sh "$out/deb"

# The guard itself: in a copy of the tree with a record one field longer,
# the check must fail and say so. A comparison that silently sees nothing
# (no debug information, types filtered out) would pass here.
step "ABI check catches a changed record"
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
echo "packaging: all checks passed"
