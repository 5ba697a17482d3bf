#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes a release: every file a host developer downloads, in out/release/.
#
#   bash scripts/release.sh [--allow-dirty]
#
# Writes, with V the header's version (KESTROVA_VERSION_* in
# include/kestrova.h):
#   kestrova-V-linux-x86_64.tar.gz, kestrova-V-linux-aarch64.tar.gz
#                       relocatable install trees
#   kestrova-V-windows-x64.zip, kestrova-V-windows-x86.zip
#                       DLL, tool, header, MinGW and MSVC import libraries
#   kestrova-V-py3-none-manylinux_2_NN_{x86_64,aarch64}.whl,
#   kestrova-V-py3-none-{win_amd64,win32}.whl
#                       the Python binding with the library inside
#   Kestrova.V.nupkg    the .NET binding with the library of each runtime
#   kestrova-V-web.zip  the browser page, which works offline from a folder
#   kestrova-NPMV.tgz   the npm package (npm pack): the library in WebAssembly,
#                       NPMV being MAJOR.MINOR.(PATCH*1000+BUILD)
#   the Debian packages libkestrova4, libkestrova-dev, kestrova-tools
#   SHA256SUMS          every other file, as sha256sum writes them
#
# The trees are built in out/release-build/ (made afresh); nothing outside
# out/ is written. A release is made from a committed tree only: the command
# names the changed files and stops, unless --allow-dirty is given.
#
# Two runs from the same commit give the same bytes, wherever the tree is:
# times come from the commit (SOURCE_DATE_EPOCH), build paths are mapped out
# of the binaries, and archive entries have a fixed order, time and owner.
#
# Each artefact is one function below (artefact_NAME), run in the order of
# ARTEFACTS; another artefact is one more function and one more word there.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
python=/usr/bin/python3
helpers=$root/scripts/release
jobs=${JOBS:-4}

allow_dirty=0
for arg in "$@"; do
  case "$arg" in
    --allow-dirty) allow_dirty=1 ;;
    -h | --help) sed -n '3,5p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "release: unknown argument '$arg' (usage: bash scripts/release.sh [--allow-dirty])" >&2; exit 2 ;;
  esac
done

fail() {
  echo "release: $*" >&2
  exit 1
}
step() { echo "--- $*"; }

# The tools of every artefact, from the package lists of scripts/packages/.
missing=()
for tool in cmake cpack dpkg-deb dpkg-shlibdeps objdump aarch64-linux-gnu-g++ x86_64-w64-mingw32-g++-posix \
            i686-w64-mingw32-g++-posix mcs emcc npm; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
# kestrova.lib is written by llvm-dlltool, as the Windows build finds it.
command -v llvm-dlltool-14 >/dev/null || command -v llvm-dlltool >/dev/null ||
  [ -x /usr/lib/llvm-14/bin/llvm-dlltool ] || missing+=(llvm-dlltool)
"$python" -c 'import setuptools, wheel' 2>/dev/null || missing+=("python3-setuptools, python3-wheel")
[ ${#missing[@]} -eq 0 ] ||
  fail "missing: ${missing[*]}; as root, 'bash scripts/setup.sh base cross windows bindings packaging release web' installs them"

# --- The tree and its version --------------------------------------------
git rev-parse --verify -q HEAD >/dev/null || fail "$root is not a git checkout with a commit"
changed=$(git status --porcelain --untracked-files=all | cut -c4-)
if [ -n "$changed" ]; then
  if [ "$allow_dirty" = 0 ]; then
    fail "the tree has uncommitted changes; commit them, or pass --allow-dirty to try a release anyway:"$'\n'"$(sed 's/^/  /' <<<"$changed")"
  fi
  echo "release: --allow-dirty: made from uncommitted changes to:"$'\n'"$(sed 's/^/  /' <<<"$changed")" >&2
fi

V=$(bash scripts/version.sh) || fail "include/kestrova.h lacks its four version parts"
IFS=. read -r major minor patch _ <<<"$V"
soversion=$major.$minor.$patch

SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
# Every tool that writes a time (zip, the man page's gzip, tar) writes it
# in UTC, whatever the machine's zone.
export TZ=UTC LC_ALL=C.UTF-8
umask 022

out=$root/out/release
work=$root/out/release-build
rm -rf "$out" "$work"
mkdir -p "$out" "$work"
echo "release: kestrova $V from $(git rev-parse --short HEAD), SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH"

# --- Building ---------------------------------------------------------------
# Paths of the source and build trees are mapped out of everything the
# compilers write (debug information, __FILE__), so no artefact names them.
map_flags="-ffile-prefix-map=$root/=./ -ffile-prefix-map=$work/=./"

# build NAME PRESET [CMAKE_ARGUMENT...]: configures and builds the library
# and the tool (no tests) in out/release-build/NAME with the preset's
# toolchain, and installs the tree, stripped, into out/release-build/NAME-install.
build() {
  local name=$1 preset=$2
  shift 2
  local dir=$work/$name log=$work/$name.log
  step "build $name (preset $preset)"
  # The programs are linked with their installed run path (or none) from the
  # start: a build-tree run path names the build folder, and the linker's
  # build id and layout would keep its length after the install rewrote it.
  {
    cmake --preset "$preset" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_BUILD_WITH_INSTALL_RPATH=ON \
      -DKESTROVA_BUILD_TESTS=OFF -DKESTROVA_BUILD_BENCH=OFF \
      "-DCMAKE_C_FLAGS=$map_flags" "-DCMAKE_CXX_FLAGS=$map_flags" "$@" &&
      cmake --build "$dir" -j"$jobs"
  } >"$log" 2>&1 || { cat "$log" >&2; fail "building $name failed"; }
}
# install NAME: the tree's install, stripped, in out/release-build/NAME-install.
install_tree() {
  local name=$1
  cmake --install "$work/$name" --prefix "$work/$name-install" --strip >>"$work/$name.log" 2>&1 ||
    { cat "$work/$name.log" >&2; fail "installing $name failed"; }
}

# The archives' trees: a lib/ directory (no multiarch folder), the tool's
# run path relative to it, kestrova.pc relative to itself.
relocatable=(-DCMAKE_INSTALL_PREFIX=/kestrova -DCMAKE_INSTALL_LIBDIR=lib -DKESTROVA_INSTALL_RPATH=ON
             -DKESTROVA_PC_RELOCATABLE=ON)
# PE files carry a link time unless told not to.
windows=("-DCMAKE_EXE_LINKER_FLAGS=-Wl,--no-insert-timestamp"
         "-DCMAKE_SHARED_LINKER_FLAGS=-Wl,--no-insert-timestamp")

build_all() {
  build linux-x86_64 native "${relocatable[@]}"
  build linux-aarch64 aarch64 "${relocatable[@]}"
  build windows-x64 win64 "${relocatable[@]}" "${windows[@]}"
  build windows-x86 win32 "${relocatable[@]}" "${windows[@]}"
  # The browser page, which the web ZIP and the tools package carry.
  step "the browser page (preset wasm)"
  bash scripts/web-zip.sh "$work/web-page" >"$work/web-page.log" 2>&1 ||
    { cat "$work/web-page.log" >&2; fail "building the browser page failed"; }
  # The Debian packages, as the packaging stage builds them: a tree for
  # /usr, whose tools package also installs the page in share/kestrova/web.
  build deb native -DCMAKE_INSTALL_PREFIX=/usr "-DKESTROVA_WEB_DIR=$work/web-page"
  for name in linux-x86_64 linux-aarch64 windows-x64 windows-x86; do install_tree "$name"; done
  step "cpack (Debian packages)"
  cpack -G DEB --config "$work/deb/CPackConfig.cmake" -B "$work/deb/packages" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
}

# --- Shared pieces ------------------------------------------------------------
# The native library of each platform, one file each, which every artefact
# that carries that platform's library copies.
native_library() {
  case "$1" in
    linux-x86_64) echo "$work/native/libkestrova-x86_64.so" ;;
    linux-aarch64) echo "$work/native/libkestrova-aarch64.so" ;;
    windows-x64) echo "$work/native/kestrova-x64.dll" ;;
    windows-x86) echo "$work/native/kestrova-x86.dll" ;;
  esac
}
collect_native_libraries() {
  mkdir -p "$work/native"
  # On x86_64 Linux the library is the Debian runtime package's (stripped,
  # its debug information in the -dbgsym package), so that a host gets the
  # same bytes from the package, the tarball, the wheel and the NuGet package.
  local deb
  deb=$(ls "$work"/deb/packages/libkestrova${major}_"$V"-*_amd64.deb)
  mkdir -p "$work/deb-runtime"
  dpkg-deb -x "$deb" "$work/deb-runtime"
  cp "$(find "$work/deb-runtime" -name "libkestrova.so.$soversion")" "$(native_library linux-x86_64)"
  cp "$work/linux-aarch64-install/lib/libkestrova.so.$soversion" "$(native_library linux-aarch64)"
  cp "$work/windows-x64-install/bin/kestrova.dll" "$(native_library windows-x64)"
  cp "$work/windows-x86-install/bin/kestrova.dll" "$(native_library windows-x86)"
}

# stage_tree PLATFORM: the install tree of PLATFORM, as an archive holds it,
# in out/release-build/stage/kestrova-V-PLATFORM.
stage_tree() {
  local platform=$1 top=kestrova-$V-$1
  local dir=$work/stage/$top
  rm -rf "$dir"
  mkdir -p "$work/stage"
  cp -a "$work/$platform-install" "$dir"
  cp LICENSE "$dir/LICENSE"
  case "$platform" in
    linux-*) cp "$(native_library "$platform")" "$dir/lib/libkestrova.so.$soversion" ;;
    windows-*) cp "$(native_library "$platform")" "$dir/bin/kestrova.dll" ;;
  esac
  # Nothing of the machine that built it.
  if grep -rlF -e "$root" -e "$work" "$dir" >"$work/leaks.txt"; then
    fail "these files of $top name the build's paths: $(tr '\n' ' ' <"$work/leaks.txt")"
  fi
  echo "$dir"
}

# glibc_floor LIBRARY ARCH: the manylinux level the library needs, 2_NN,
# where 2.NN is the highest GLIBC_ symbol version it imports. No level lies
# below the first glibc of the architecture (2.17 for aarch64, 2.5 for x86_64),
# which no installer would accept.
glibc_floor() {
  local needed lowest
  needed=$(objdump -T "$1" | grep -o 'GLIBC_2\.[0-9]*' | sed 's/GLIBC_2\.//' | sort -n | tail -1)
  [ -n "$needed" ] || fail "$1 imports no GLIBC_ symbol version"
  case "$2" in aarch64) lowest=17 ;; *) lowest=5 ;; esac
  [ "$needed" -ge "$lowest" ] || needed=$lowest
  echo "2_$needed"
}

# --- One function per artefact -----------------------------------------------
# archive_trees FORMAT EXTENSION PLATFORM...: each platform's install tree
# as one archive, kestrova-V-PLATFORM.EXTENSION, with one top folder.
archive_trees() {
  local format=$1 extension=$2 platform dir
  shift 2
  for platform in "$@"; do
    dir=$(stage_tree "$platform")
    "$python" "$helpers/archive.py" "$format" "$work/stage" "$(basename "$dir")" \
      "$out/kestrova-$V-$platform.$extension"
  done
}
artefact_tarballs() { archive_trees tar tar.gz linux-x86_64 linux-aarch64; }
artefact_zips() { archive_trees zip zip windows-x64 windows-x86; }

artefact_wheels() {
  local platform tag library
  for platform in linux-x86_64 linux-aarch64 windows-x64 windows-x86; do
    case "$platform" in
      linux-x86_64) tag=manylinux_$(glibc_floor "$(native_library "$platform")" x86_64)_x86_64 ;;
      linux-aarch64) tag=manylinux_$(glibc_floor "$(native_library "$platform")" aarch64)_aarch64 ;;
      windows-x64) tag=win_amd64 ;;
      windows-x86) tag=win32 ;;
    esac
    case "$platform" in
      linux-*) library=libkestrova.so.$major ;;
      windows-*) library=kestrova.dll ;;
    esac
    step "wheel $tag"
    "$python" "$helpers/wheel.py" --source bindings/python --work "$work/wheel-$platform" \
      --version "$V" --tag "$tag" --library "$(native_library "$platform")" --name "$library" \
      --out "$out" >"$work/wheel-$platform.log" 2>&1 ||
      { cat "$work/wheel-$platform.log" >&2; fail "building the $tag wheel failed"; }
  done
}

artefact_nuget() {
  step "NuGet package"
  local dir=$work/nuget
  rm -rf "$dir"
  mkdir -p "$dir"
  "$python" "$helpers/nuget.py" --source bindings/dotnet/src --work "$dir" --version "$V" \
    --native win-x64="$(native_library windows-x64)" --native win-x86="$(native_library windows-x86)" \
    --native linux-x64="$(native_library linux-x86_64)" \
    --native linux-arm64="$(native_library linux-aarch64)" \
    --out "$out/Kestrova.$V.nupkg" >"$dir.log" 2>&1 ||
    { cat "$dir.log" >&2; fail "building the NuGet package failed"; }
}

artefact_debian() {
  local p
  for p in "libkestrova$major" libkestrova-dev kestrova-tools; do
    cp "$work/deb/packages/${p}_$V-"*"_amd64.deb" "$out/"
  done
}

artefact_web() {
  step "browser page"
  bash scripts/web-zip.sh "$out/kestrova-$V-web.zip" >"$work/web-zip.log" 2>&1 ||
    { cat "$work/web-zip.log" >&2; fail "writing the browser page's ZIP failed"; }
}

artefact_npm() {
  step "npm package"
  KESTROVA_JS_BUILD=$work/js bash bindings/js/pack.sh "$out" >"$work/npm.log" 2>&1 ||
    { cat "$work/npm.log" >&2; fail "packing the npm package failed"; }
}

artefact_checksums() {
  (cd "$out" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%f\n' | sort |
     xargs sha256sum >SHA256SUMS)
}

# SHA256SUMS comes last: it lists the others. Another artefact is a
# function artefact_NAME that writes its file into $out, and its NAME here
# before checksums.
ARTEFACTS="debian tarballs zips wheels nuget web npm checksums"

build_all
collect_native_libraries
for artefact in $ARTEFACTS; do "artefact_$artefact"; done
step "out/release"
(cd "$out" && ls -l --time-style=+ | awk 'NR > 1 {print "  " $5 "\t" $NF}')
