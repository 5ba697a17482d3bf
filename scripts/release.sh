#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes a release: every file a host developer downloads, in out/release/.
#
#   bash scripts/release.sh [--allow-dirty] [--sign KEYID [--test-key]] [--apt-date DATE]
#
# Writes, with V the header's version (KESTROVA_VERSION_* in
# include/kestrova.h):
#   kestrova-V-linux-x86_64.tar.gz, kestrova-V-linux-aarch64.tar.gz
#                       relocatable install trees of the library and the
#                       explanation library, with LICENSE, REQUIREMENTS
#                       (the glibc and C++ runtime each binary needs, which
#                       the release holds to the table of docs/downloading.md)
#                       and the docs
#   kestrova-V-linux-{x86_64,aarch64}-debug.tar.gz
#                       the debug files of their ELF files, by build id
#                       (.build-id/xx/....debug)
#   kestrova-V-windows-x64.zip, kestrova-V-windows-x86.zip
#                       the DLLs (kestrova.dll, kestrova_explain.dll), tool,
#                       headers, MinGW and MSVC import libraries
#   kestrova-V-windows-{x64,x86}-debug.zip
#                       the DWARF debug files of the DLLs and the tool, which
#                       each names by its .gnu_debuglink
#   kestrova-V.tar.gz   the source: the commit's tracked tree (git archive)
#   kestrova-V.cdx.json the bill of materials (CycloneDX): every file here
#                       with its SHA-256, and the components inside each
#   kestrova-V-py3-none-manylinux_2_NN_{x86_64,aarch64}.whl,
#   kestrova-V-py3-none-{win_amd64,win32}.whl
#                       the Python binding with the library inside (and on
#                       Windows the explanation library; see artefact_wheels)
#   Kestrova.V.nupkg    the .NET binding with the libraries of each runtime
#   kestrova-V-web.zip  the browser page, which works offline from a folder
#   kestrova-NPMV.tgz   the npm package (npm pack): the library in WebAssembly,
#                       NPMV being MAJOR.MINOR.(PATCH*1000+BUILD)
#   the Debian packages libkestrova4, libkestrova-explain1, libkestrova-dev,
#                       kestrova-tools, for amd64 and arm64
#   apt/                a Debian repository of those packages (dists/stable,
#                       pool/main), InRelease signed with --sign KEYID; its
#                       index is valid for 90 days from its Date, which is
#                       the commit's time or --apt-date DATE (a renewal)
#   SHA256SUMS          every other file, those of apt/ too, as sha256sum
#                       writes them; not the signatures and the key below
#   SHA256SUMS.asc      with --sign KEYID: GnuPG's detached, armored
#                       signature of SHA256SUMS by that key
#   kestrova-release-key.gpg
#                       with --sign KEYID: that key's public part, as GnuPG
#                       exports it
#
# --sign KEYID signs with the release key, whose fingerprint
# docs/downloading.md publishes ("Release key fingerprint:"); another key is refused, unless
# --test-key says that the release is a test, never to be published (the
# release stage signs with a throwaway key).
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
# needs.py imports its ELF reader, and must leave no bytecode in the tree.
export PYTHONDONTWRITEBYTECODE=1
helpers=$root/scripts/release
jobs=${JOBS:-4}

usage="usage: bash scripts/release.sh [--allow-dirty] [--sign KEYID [--test-key]] [--apt-date DATE]"
allow_dirty=0
sign_key=
test_key=0
apt_date=
while [ $# -gt 0 ]; do
  case "$1" in
    --allow-dirty) allow_dirty=1 ;;
    --sign)
      [ $# -ge 2 ] && [ -n "$2" ] || { echo "release: --sign needs a GnuPG key ($usage)" >&2; exit 2; }
      sign_key=$2
      shift ;;
    --test-key) test_key=1 ;;
    --apt-date)
      [ $# -ge 2 ] && [ -n "$2" ] || { echo "release: --apt-date needs a date ($usage)" >&2; exit 2; }
      apt_date=$2
      shift ;;
    -h | --help) sed -n '3,5p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "release: unknown argument '$1' ($usage)" >&2; exit 2 ;;
  esac
  shift
done

fail() {
  echo "release: $*" >&2
  exit 1
}
step() { echo "--- $*"; }

# The tools of every artefact, from the package lists of scripts/packages/.
missing=()
for tool in cmake cpack dpkg-deb dpkg-shlibdeps apt-ftparchive objdump objcopy readelf tar gzip aarch64-linux-gnu-g++ \
            x86_64-w64-mingw32-g++-posix i686-w64-mingw32-g++-posix dotnet emcc npm; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
# kestrova.lib is written by llvm-dlltool, as the Windows build finds it.
command -v llvm-dlltool-14 >/dev/null || command -v llvm-dlltool >/dev/null ||
  [ -x /usr/lib/llvm-14/bin/llvm-dlltool ] || missing+=(llvm-dlltool)
"$python" -c 'import setuptools, wheel' 2>/dev/null || missing+=("python3-setuptools, python3-wheel")
[ -z "$sign_key" ] || command -v gpg >/dev/null || missing+=(gpg)
[ ${#missing[@]} -eq 0 ] ||
  fail "missing: ${missing[*]}; as root, 'bash scripts/setup.sh base cross windows bindings packaging release web' installs them (dotnet: the .NET SDK 8 or later, from Microsoft's packages)"

# --- The signing key ------------------------------------------------------
# The key of --sign is the one whose fingerprint docs/downloading.md
# publishes, on its line "Release key fingerprint: `...`" (40 hexadecimal digits, in groups or
# not), which a maintainer fills when the project's key is made. Any other
# key, and any key while that line names none, is refused before anything
# is built; --test-key lets another key sign a release that is a test and
# says so.
sign_fpr=
if [ -n "$sign_key" ]; then
  sign_fpr=$(gpg --batch --with-colons --list-secret-keys -- "$sign_key" 2>/dev/null |
    awk -F: '$1 == "sec" {sec = 1; next} sec && $1 == "fpr" {print $10; exit}')
  [ -n "$sign_fpr" ] || fail "GnuPG has no secret key $sign_key to sign with"
  published=$(sed -n 's/^Release key fingerprint: `\([0-9A-Fa-f ]*\)`$/\1/p' docs/downloading.md | tr -d ' ' | tr 'a-f' 'A-F')
  [[ $published =~ ^[0-9A-F]{40}$ ]] || published=
  if [ "$sign_fpr" != "$published" ]; then
    [ -n "$published" ] && named="the release key $published" ||
      named="no release key (its line \"Release key fingerprint:\" holds no fingerprint yet)"
    [ "$test_key" = 1 ] ||
      fail "the key $sign_fpr is not the release key: docs/downloading.md names $named. Sign with that key, or pass --test-key for a test release that is never published"
    echo "release: --test-key: signed with $sign_fpr, not the release key; docs/downloading.md names $named. This release is a test: do not publish it" >&2
  fi
elif [ "$test_key" = 1 ]; then
  fail "--test-key is for --sign KEYID ($usage)"
fi

# --- The tree and its version --------------------------------------------
# A git checkout, or the source archive unpacked: that has no history, and
# takes the commit's time from the file that git archive wrote it into.
from_git=0
if git rev-parse --verify -q HEAD >/dev/null 2>&1 && [ "$(git rev-parse --show-toplevel)" = "$root" ]; then
  from_git=1
fi
if [ "$from_git" = 1 ]; then
  changed=$(git status --porcelain --untracked-files=all | cut -c4-)
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
  made_from=$(git rev-parse --short HEAD)
else
  changed=
  SOURCE_DATE_EPOCH=$(tail -n 1 scripts/release/source-date 2>/dev/null || true)
  [[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]] ||
    fail "$root is neither a git checkout nor an unpacked source archive (scripts/release/source-date holds no time)"
  made_from="the source archive"
fi
# The apt index's Date: the commit's time, so that two runs give the same
# bytes, or that of --apt-date (a renewal of the repository's validity).
if [ -n "$apt_date" ]; then
  apt_epoch=$(date -u -d "$apt_date" +%s 2>/dev/null) || fail "--apt-date: '$apt_date' is no date that date(1) reads"
else
  apt_epoch=$SOURCE_DATE_EPOCH
fi
if [ -n "$changed" ]; then
  if [ "$allow_dirty" = 0 ]; then
    fail "the tree has uncommitted changes; commit them, or pass --allow-dirty to try a release anyway:"$'\n'"$(sed 's/^/  /' <<<"$changed")"
  fi
  echo "release: --allow-dirty: made from uncommitted changes to:"$'\n'"$(sed 's/^/  /' <<<"$changed")" >&2
fi

V=$(bash scripts/version.sh) || fail "include/kestrova.h lacks its four version parts"
IFS=. read -r major minor patch _ <<<"$V"
soversion=$major.$minor.$patch
# The explanation library's soname and file (its own version), and its
# Debian runtime package.
explain_so=libkestrova_explain.so.1
explain_file=$explain_so.0.0
explain_package=libkestrova-explain1

export SOURCE_DATE_EPOCH
# Every tool that writes a time (zip, the man page's gzip, tar) writes it
# in UTC, whatever the machine's zone.
export TZ=UTC LC_ALL=C.UTF-8
umask 022

out=$root/out/release
work=$root/out/release-build
rm -rf "$out" "$work"
mkdir -p "$out" "$work"
echo "release: kestrova $V from $made_from, SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH"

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
      -DKESTROVA_BUILD_TESTS=OFF -DKESTROVA_BUILD_BENCH=OFF -DKESTROVA_HARDEN=ON \
      "${release_options[@]}" "-DCMAKE_C_FLAGS=$map_flags" "-DCMAKE_CXX_FLAGS=$map_flags" "$@"
  } >"$log" 2>&1 || { cat "$log" >&2; fail "configuring $name failed"; }
  no_test_options "$dir"
  cmake --build "$dir" -j"$jobs" >>"$log" 2>&1 || { cat "$log" >&2; fail "building $name failed"; }
}
# What ships is built as users get it: the presets are the test builds',
# whose checks (the standard library's bounds checks, sanitizers, fuzzing,
# stack usage) stay out of a release. The bounds checks would also make the
# library need the libstdc++ of the compiler that built it.
release_options=(-DKESTROVA_CHECKED_STD=OFF -DKESTROVA_SANITIZE= -DKESTROVA_FUZZ=OFF -DKESTROVA_STACK_USAGE=OFF)
# no_test_options DIR: DIR's configuration has none of the test builds' options.
no_test_options() {
  local cache=$1/CMakeCache.txt on
  on=$(grep -E '^(KESTROVA_CHECKED_STD|KESTROVA_FUZZ|KESTROVA_STACK_USAGE|KESTROVA_BUILD_TESTS):BOOL=(ON|1|TRUE|YES)$|^KESTROVA_SANITIZE:STRING=.+|^CMAKE_(C|CXX|EXE_LINKER|SHARED_LINKER)_FLAGS:STRING=.*--coverage' \
    "$cache" || true)
  [ -z "$on" ] || fail "$1 is configured with test builds' options, which a release leaves out:"$'\n'"$on"
}
# install NAME: the tree's install in out/release-build/NAME-install, its
# binaries stripped, their debug information in out/release-build/NAME-debug
# (split_debug).
install_tree() {
  local name=$1
  cmake --install "$work/$name" --prefix "$work/$name-install" >>"$work/$name.log" 2>&1 ||
    { cat "$work/$name.log" >&2; fail "installing $name failed"; }
  local tree=$work/$name-install debug=$work/$name-debug
  rm -rf "$debug"
  mkdir -p "$debug"
  case "$name" in
    linux-x86_64) split_debug "" "$tree/bin/kestrova" "$debug" ;;
    linux-aarch64) split_debug aarch64-linux-gnu- "$tree/bin/kestrova" "$debug" ;;
    windows-x64) for f in kestrova.dll kestrova_explain.dll kestrova.exe; do split_debug x86_64-w64-mingw32- "$tree/bin/$f" "$debug"; done ;;
    windows-x86) for f in kestrova.dll kestrova_explain.dll kestrova.exe; do split_debug i686-w64-mingw32- "$tree/bin/$f" "$debug"; done ;;
  esac
}
# split_debug PREFIX FILE DEBUG: strips FILE with the binutils of PREFIX and
# keeps its debug information in DEBUG: an ELF file's as
# .build-id/xx/yyyy.debug, where gdb looks it up by the file's build id; a
# PE file's as bin/NAME.debug, which the stripped file names in its
# .gnu_debuglink (PE has no build id that the GNU tools read).
split_debug() {
  local prefix=$1 file=$2 debug=$3 kept id
  case "$file" in
    *.dll | *.exe)
      kept=$debug/bin/$(basename "$file").debug ;;
    *)
      id=$(readelf -n "$file" | sed -n 's/^[[:space:]]*Build ID: \([0-9a-f]*\)$/\1/p')
      [ -n "$id" ] || fail "$file has no build id"
      kept=$debug/.build-id/${id:0:2}/${id:2}.debug ;;
  esac
  mkdir -p "$(dirname "$kept")"
  "${prefix}objcopy" --only-keep-debug "$file" "$kept"
  chmod 0644 "$kept"
  case "$file" in
    *.so.*) "${prefix}strip" --strip-unneeded "$file" ;;
    *) "${prefix}strip" --strip-all "$file" ;;
  esac
  case "$file" in
    *.dll | *.exe) (cd "$(dirname "$kept")" && "${prefix}objcopy" --add-gnu-debuglink="$(basename "$kept")" "$file") ;;
  esac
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
  bash scripts/release/web-zip.sh "$work/web-page" >"$work/web-page.log" 2>&1 ||
    { cat "$work/web-page.log" >&2; fail "building the browser page failed"; }
  # The Debian packages, as the packaging stage builds them: a tree for
  # /usr, whose tools package also installs the page in share/kestrova/web;
  # for arm64 from the cross build, in Debian's multiarch folder.
  build deb native -DCMAKE_INSTALL_PREFIX=/usr "-DKESTROVA_WEB_DIR=$work/web-page"
  build deb-arm64 aarch64 -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_LIBDIR=lib/aarch64-linux-gnu \
    "-DKESTROVA_WEB_DIR=$work/web-page"
  for name in linux-x86_64 linux-aarch64 windows-x64 windows-x86; do install_tree "$name"; done
  step "cpack (Debian packages, amd64 and arm64)"
  cpack -G DEB --config "$work/deb/CPackConfig.cmake" -B "$work/deb/packages" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
  cross_shlibs arm64 "$work/deb-arm64"
  cpack -G DEB --config "$work/deb-arm64/CPackConfig.cmake" -B "$work/deb-arm64/packages" \
    >"$work/cpack-arm64.log" 2>&1 || { cat "$work/cpack-arm64.log" >&2; fail "cpack (arm64) failed"; }
}
# cross_shlibs ARCH TREE: the dependencies of a cross build's library and
# tool, with no runtime package of ARCH on this machine and nothing
# fetched: each from that binary's own needs (scripts/release/needs.py
# depends), the C library's version being the highest GLIBC_ version it
# asks for, libstdc++'s and libgcc_s's those that Debian's symbols files
# give their symbol versions, as dpkg-shlibdeps reads them for a native
# build. TREE is configured again with them for cpack.
cross_shlibs() {
  local arch=$1 tree=$2 log=$work/shlibs-$1.log runtime explain tools
  step "the $arch packages' dependencies, from their binaries' own needs"
  runtime=$("$python" "$helpers/needs.py" depends "$tree/libkestrova.so.$soversion") || fail "the $arch library's needs"
  explain=$("$python" "$helpers/needs.py" depends "$tree/$explain_file") || fail "the $arch explanation library's needs"
  tools=$("$python" "$helpers/needs.py" depends "$tree/tools/kestrova" --skip libkestrova) || fail "the $arch tool's needs"
  echo "  libkestrova$major: $runtime"$'\n'"  $explain_package: $explain"$'\n'"  kestrova-tools: $tools"
  cmake "$tree" "-DKESTROVA_DEB_RUNTIME_SHLIBS=$runtime" "-DKESTROVA_DEB_EXPLAIN_SHLIBS=$explain" \
    "-DKESTROVA_DEB_TOOLS_SHLIBS=$tools" >"$log" 2>&1 ||
    { cat "$log" >&2; fail "configuring $tree with the $arch dependencies failed"; }
}
# deb_tree NAME: the Debian build tree of a platform.
deb_tree() {
  case "$1" in linux-x86_64) echo "$work/deb" ;; linux-aarch64) echo "$work/deb-arm64" ;; esac
}
# deb_arch NAME: the Debian architecture of a platform.
deb_arch() {
  case "$1" in linux-x86_64) echo amd64 ;; linux-aarch64) echo arm64 ;; esac
}

# --- Shared pieces ------------------------------------------------------------
# The native library of each platform, one file each, which every artefact
# that carries that platform's library copies; and the explanation
# library's (explain_library).
native_library() { library_file "$1" kestrova; }
explain_library() { library_file "$1" kestrova_explain; }
# library_file PLATFORM NAME: where the library NAME of PLATFORM is kept.
library_file() {
  case "$1" in
    linux-x86_64) echo "$work/native/lib$2-x86_64.so" ;;
    linux-aarch64) echo "$work/native/lib$2-aarch64.so" ;;
    windows-x64) echo "$work/native/$2-x64.dll" ;;
    windows-x86) echo "$work/native/$2-x86.dll" ;;
  esac
}
collect_native_libraries() {
  mkdir -p "$work/native"
  # On Linux each library is its Debian runtime package's (stripped, its
  # debug information in the -dbgsym package), so that a host gets the same
  # bytes from the package, the tarball, the wheel and the NuGet package.
  # The debug files of the packages' binaries (the libraries and the tools
  # package's kestrova) are their -dbgsym packages', by the same build ids.
  local platform arch unpacked ddeb
  for platform in linux-x86_64 linux-aarch64; do
    arch=$(deb_arch "$platform")
    unpacked=$work/deb-unpacked-$arch
    rm -rf "$unpacked"
    mkdir -p "$unpacked/runtime" "$unpacked/dbgsym" "$work/$platform-debug/.build-id"
    dpkg-deb -x "$(ls "$(deb_tree "$platform")"/packages/libkestrova${major}_"$V"-*_"$arch".deb)" "$unpacked/runtime"
    cp "$(find "$unpacked/runtime" -name "libkestrova.so.$soversion")" "$(native_library "$platform")"
    rm -rf "$unpacked/explain"
    dpkg-deb -x "$(ls "$(deb_tree "$platform")"/packages/"$explain_package"_"$V"-*_"$arch".deb)" "$unpacked/explain"
    cp "$(find "$unpacked/explain" -name "$explain_file")" "$(explain_library "$platform")"
    for ddeb in "$(deb_tree "$platform")"/packages/*-dbgsym_"$V"-*_"$arch".ddeb; do
      dpkg-deb -x "$ddeb" "$unpacked/dbgsym"
    done
    cp -a "$unpacked/dbgsym/usr/lib/debug/.build-id/." "$work/$platform-debug/.build-id/"
  done
  for platform in windows-x64 windows-x86; do
    cp "$work/$platform-install/bin/kestrova.dll" "$(native_library "$platform")"
    cp "$work/$platform-install/bin/kestrova_explain.dll" "$(explain_library "$platform")"
  done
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
    linux-*) cp "$(native_library "$platform")" "$dir/lib/libkestrova.so.$soversion"
             cp "$(explain_library "$platform")" "$dir/lib/$explain_file"
             requirements "$dir" "${platform#linux-}" >"$dir/REQUIREMENTS" ;;
    windows-*) cp "$(native_library "$platform")" "$dir/bin/kestrova.dll"
               cp "$(explain_library "$platform")" "$dir/bin/kestrova_explain.dll" ;;
  esac
  # Nothing of the machine that built it.
  if grep -rlF -e "$root" -e "$work" "$dir" >"$work/leaks.txt"; then
    fail "these files of $top name the build's paths: $(tr '\n' ' ' <"$work/leaks.txt")"
  fi
  echo "$dir"
}

# requirements TREE ARCH: what the tree's binaries need of the machine,
# from their version needs (scripts/release/needs.py): glibc, and the C++
# runtime of those that need one.
requirements() {
  "$python" "$helpers/needs.py" requirements --version "$V" --arch "$2" "$1" "lib/libkestrova.so.$soversion" \
    "lib/$explain_file" bin/kestrova ||
    fail "reading what $1's binaries need failed"
}

# --- One function per artefact -----------------------------------------------
# archive_trees FORMAT EXTENSION PLATFORM...: each platform's install tree
# as one archive, kestrova-V-PLATFORM.EXTENSION, with one top folder.
archive_trees() {
  local format=$1 extension=$2 platform dir
  shift 2
  for platform in "$@"; do
    dir=$(stage_tree "$platform")
    archive "$format" "$work/stage" "$(basename "$dir")" "$out/kestrova-$V-$platform.$extension"
  done
}
# archive tar|zip PARENT TOP OUT: PARENT/TOP as a tarball, by GNU tar with
# its reproducible options, or as a ZIP (archive.py): entries in name order,
# owned by root, with the time SOURCE_DATE_EPOCH.
archive() {
  case "$1" in
    tar) tar -C "$2" --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
           --mtime="@$SOURCE_DATE_EPOCH" --mode=u+rw,go=rX -cf - "$3" | gzip -9n >"$4" ;;
    zip) "$python" "$helpers/archive.py" zip "$2" "$3" "$4" ;;
  esac
}
artefact_tarballs() { archive_trees tar tar.gz linux-x86_64 linux-aarch64; }
artefact_zips() { archive_trees zip zip windows-x64 windows-x86; }

# The debug files of each platform, in one folder kestrova-V-PLATFORM-debug.
artefact_debug() {
  local platform top format extension
  step "debug files"
  for platform in linux-x86_64 linux-aarch64 windows-x64 windows-x86; do
    top=kestrova-$V-$platform-debug
    rm -rf "${work:?}/stage/$top"
    cp -a "$work/$platform-debug" "$work/stage/$top"
    case "$platform" in linux-*) format=tar extension=tar.gz ;; *) format=zip extension=zip ;; esac
    archive "$format" "$work/stage" "$top" "$out/$top.$extension"
  done
}

# The source: the commit's tracked files, in one folder kestrova-V, in git's
# order with the commit's time.
artefact_source() {
  if [ "$from_git" = 0 ]; then
    echo "release: no source archive: the tree is not a git checkout" >&2
    return
  fi
  step "source archive"
  git archive --format=tar --prefix="kestrova-$V/" HEAD | gzip -9n >"$out/kestrova-$V.tar.gz"
}

# The wheels carry the library and the explanation library; a Linux
# wheel's tag is the lowest manylinux level that both fit (the explanation
# library asks libstdc++ for its first symbol versions alone).
artefact_wheels() {
  local platform tag libraries
  for platform in linux-x86_64 linux-aarch64 windows-x64 windows-x86; do
    case "$platform" in
      linux-*) tag=$("$python" "$helpers/needs.py" tag "$(native_library "$platform")" "$(explain_library "$platform")") ||
                 fail "no manylinux tag fits the $platform libraries" ;;
      windows-x64) tag=win_amd64 ;;
      windows-x86) tag=win32 ;;
    esac
    case "$platform" in
      linux-*) libraries=(--library "$(native_library "$platform")" --name "libkestrova.so.$major"
                          --library "$(explain_library "$platform")" --name "$explain_so") ;;
      windows-*) libraries=(--library "$(native_library "$platform")" --name kestrova.dll
                            --library "$(explain_library "$platform")" --name kestrova_explain.dll) ;;
    esac
    step "wheel $tag"
    "$python" "$helpers/wheel.py" --source bindings/python --license LICENSE --work "$work/wheel-$platform" \
      --version "$V" --tag "$tag" "${libraries[@]}" \
      --out "$out" >"$work/wheel-$platform.log" 2>&1 ||
      { cat "$work/wheel-$platform.log" >&2; fail "building the $tag wheel failed"; }
  done
}

# The .NET SDK's commands, as the release and the test stages run them:
# no telemetry, no first-run banner.
export DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1

# dotnet pack of bindings/dotnet/src, with the native libraries of each
# runtime in runtimes/<rid>/native/ (the library and the explanation
# library); its builds and the packages it restores
# stay in out/release-build/nuget. SOURCE_DATE_EPOCH is the time of every
# entry, and the compiler maps the paths out, so the bytes depend on the
# commit alone.
artefact_nuget() {
  step "NuGet package (dotnet pack)"
  local dir=$work/nuget rid platform file
  rm -rf "$dir"
  for rid in win-x64:windows-x64:kestrova.dll win-x86:windows-x86:kestrova.dll \
             linux-x64:linux-x86_64:libkestrova.so linux-arm64:linux-aarch64:libkestrova.so; do
    IFS=: read -r rid platform file <<<"$rid"
    mkdir -p "$dir/native/$rid"
    cp "$(native_library "$platform")" "$dir/native/$rid/$file"
    cp "$(explain_library "$platform")" "$dir/native/$rid/${file/kestrova/kestrova_explain}"
  done
  NUGET_PACKAGES=$dir/packages dotnet pack bindings/dotnet/src -c Release -o "$dir/out" \
    -p:KestrovaNativeDir="$dir/native" -p:KestrovaDotnetBuild="$dir/build/" >"$dir.log" 2>&1 ||
    { cat "$dir.log" >&2; fail "dotnet pack failed"; }
  [ -f "$dir/out/Kestrova.$V.nupkg" ] ||
    fail "dotnet pack wrote $(ls "$dir/out"), not Kestrova.$V.nupkg: the <Version> of bindings/dotnet/src/Kestrova.Net.csproj is not the header's $V"
  cp "$dir/out/Kestrova.$V.nupkg" "$out/"
}

artefact_debian() {
  local p platform
  for platform in linux-x86_64 linux-aarch64; do
    for p in "libkestrova$major" "$explain_package" libkestrova-dev kestrova-tools; do
      cp "$(deb_tree "$platform")/packages/${p}_$V-"*"_$(deb_arch "$platform").deb" "$out/"
    done
  done
}

# apt/: a Debian repository of the packages of both architectures, which
# apt-get installs from and upgrades with (one suite, stable, and one
# component, main), its index signed with the key of --sign as InRelease
# (and Release.gpg, for older clients).
artefact_apt() {
  step "apt repository"
  local repo=$out/apt arch dist
  dist=$repo/dists/stable
  rm -rf "$repo"
  mkdir -p "$repo/pool/main"
  cp "$out"/*.deb "$repo/pool/main/"
  for arch in amd64 arm64; do
    mkdir -p "$dist/main/binary-$arch"
    (cd "$repo" && apt-ftparchive --arch "$arch" packages pool) >"$dist/main/binary-$arch/Packages"
    gzip -9n -k "$dist/main/binary-$arch/Packages"
  done
  # The index's date is the commit's (or --apt-date's), not the hour the
  # release was made. apt refuses the index after its Valid-Until, 90 days
  # later (apt_valid_days), so that a copy of an old repository cannot be
  # served for ever; apt-ftparchive counts its own ValidTime from the hour
  # it runs, so the field is written here.
  apt-ftparchive -o APT::FTPArchive::Release::Origin=kestrova -o APT::FTPArchive::Release::Label=kestrova \
    -o APT::FTPArchive::Release::Suite=stable -o APT::FTPArchive::Release::Codename=stable \
    -o APT::FTPArchive::Release::Architectures="amd64 arm64" -o APT::FTPArchive::Release::Components=main \
    -o APT::FTPArchive::Release::Date="$(date -u -d "@$apt_epoch" -R)" \
    release "$dist" >"$work/Release"
  sed -i "/^Date: /a Valid-Until: $(date -u -d "@$((apt_epoch + apt_valid_days * 86400))" -R)" "$work/Release"
  grep -q '^Valid-Until: ' "$work/Release" || fail "apt-ftparchive wrote no Date line to put Valid-Until after"
  mv "$work/Release" "$dist/Release"
  # A release rebuilt from an old commit gives the same bytes, and so an
  # index that apt already refuses: said, not refused here.
  if [ $((apt_epoch + apt_valid_days * 86400)) -le "$(date +%s)" ]; then
    echo "release: apt/'s index was valid until $(date -u -d "@$((apt_epoch + apt_valid_days * 86400))" -R), which is past: apt refuses it; --apt-date now dates it anew" >&2
  fi
  if [ -n "$sign_key" ]; then
    gpg --batch --yes --local-user "$sign_key" --clearsign --output "$dist/InRelease" "$dist/Release" &&
      gpg --batch --yes --local-user "$sign_key" --armor --detach-sign --output "$dist/Release.gpg" "$dist/Release" ||
      fail "GnuPG could not sign the apt repository with the key $sign_key"
  fi
}

# How long the apt index is valid, from its Date. A repository that is
# still served is renewed before then (CONTRIBUTING.md, "A release").
apt_valid_days=90

# The page that build_all made, which the tools package also carries, with
# the licence beside it.
artefact_web() {
  step "browser page"
  local top=kestrova-$V-web
  rm -rf "${work:?}/stage/$top"
  cp -a "$work/web-page" "$work/stage/$top"
  cp LICENSE "$work/stage/$top/LICENSE"
  archive zip "$work/stage" "$top" "$out/$top.zip"
}

artefact_npm() {
  step "npm package"
  KESTROVA_JS_BUILD=$work/js bash bindings/js/pack.sh "$out" >"$work/npm.log" 2>&1 ||
    { cat "$work/npm.log" >&2; fail "packing the npm package failed"; }
}

# release_files: the files that SHA256SUMS and the bill of materials cover,
# one a line, as paths in out/release (apt/... too), in byte order: every
# file but SHA256SUMS itself and what the release key vouches for alone:
# its signatures (SHA256SUMS.asc, apt's InRelease and Release.gpg) and its
# public key. A release made without --sign covers the same files.
release_files() {
  (cd "$out" && find . -type f | sed 's|^\./||' | LC_ALL=C sort |
     grep -vx 'SHA256SUMS\|SHA256SUMS\.asc\|kestrova-release-key\.gpg\|apt/dists/stable/InRelease\|apt/dists/stable/Release\.gpg')
}
artefact_checksums() {
  release_files >"$work/release-files.txt"
  (cd "$out" && tr '\n' '\0' <"$work/release-files.txt" | xargs -0 sha256sum >SHA256SUMS)
}

# kestrova-V.cdx.json: the bill of materials of every other file but the
# checksums (scripts/release/sbom.py). What the WebAssembly modules link
# of emscripten's runtime is read from their links (wasm_links).
artefact_sbom() {
  step "bill of materials"
  release_files | grep -vx "kestrova-$V\.cdx\.json" >"$work/sbom-files.txt"
  wasm_links
  "$python" "$helpers/sbom.py" --release "$out" --files "$work/sbom-files.txt" --version "$V" --work "$work" \
    --wasm-build "$root/out/wasm" --wasm-links "$work/wasm-links" \
    --output "$out/kestrova-$V.cdx.json" || fail "writing the bill of materials failed"
}
# wasm_links: for each WebAssembly module, the archives whose members its
# link took in (wasm-ld --trace), one a line, in
# out/release-build/wasm-links/NAME: the page's tool (kestrova-web) and the
# npm package's library (kestrova-wasm). The link is CMake's own command,
# run again with the trace into a file of its own; the module shipped is
# not touched.
wasm_links() {
  local links=$work/wasm-links name dir target output
  rm -rf "$links"
  mkdir -p "$links"
  for name in kestrova-web:$root/out/wasm/tools:kestrova_cli:kestrova.js kestrova-wasm:$work/js:kestrova_wasm:kestrova.wasm; do
    IFS=: read -r name dir target output <<<"$name"
    [ -f "$dir/CMakeFiles/$target.dir/link.txt" ] || fail "no link command of $target in $dir"
    (cd "$dir" && export NODE_PATH=/usr/share/nodejs EM_NODE_JS=/usr/bin/node &&
       eval "$(sed "s| -o $output | -o $links/$name.${output##*.} |" "CMakeFiles/$target.dir/link.txt") -Wl,--trace") \
      >"$links/$name.log" 2>&1 || { cat "$links/$name.log" >&2; fail "linking $target again with its trace failed"; }
    sed -n 's|^.*/\([^/]*\.a\)(.*)$|\1|p' "$links/$name.log" | LC_ALL=C sort -u >"$links/$name"
    [ -s "$links/$name" ] || fail "the trace of $target's link names no archive"
  done
}

# kestrova-release-key.gpg, with --sign KEYID: the public key that verifies
# SHA256SUMS.asc and the apt repository, its fingerprint the one
# docs/downloading.md publishes (unless --test-key).
artefact_key() {
  [ -n "$sign_key" ] || return 0
  step "the release key's public part"
  gpg --batch --export-options export-minimal --export "$sign_fpr" >"$out/kestrova-release-key.gpg" &&
    [ -s "$out/kestrova-release-key.gpg" ] || fail "GnuPG could not export the key $sign_fpr"
}

# SHA256SUMS.asc, with --sign KEYID.
artefact_signature() {
  if [ -z "$sign_key" ]; then
    echo "release: unsigned: SHA256SUMS has no signature (bash scripts/release.sh --sign KEYID signs it)"
    return
  fi
  step "signing SHA256SUMS with $sign_key"
  gpg --batch --yes --local-user "$sign_key" --armor --detach-sign --output "$out/SHA256SUMS.asc" \
    "$out/SHA256SUMS" || fail "GnuPG could not sign with the key $sign_key"
}

# SHA256SUMS comes after every file it lists, and its signature after it.
# Another artefact is a function artefact_NAME that writes its file into
# $out, and its NAME here before checksums.
ARTEFACTS="debian apt tarballs zips debug wheels nuget web npm source sbom checksums signature key"

# check_needs: every ELF file of every artefact asks the machine for no
# more than the table of docs/downloading.md, its tarball's REQUIREMENTS and
# its wheel's tag say (scripts/release/needs.py check); a release that claims less than
# it needs is no release.
check_needs() {
  step "what the Linux binaries need, against what the release says"
  "$python" "$helpers/needs.py" check --doc docs/downloading.md "$out" || fail "the release claims less than its binaries need"
}

build_all
collect_native_libraries
for artefact in $ARTEFACTS; do "artefact_$artefact"; done
check_needs
step "out/release"
(cd "$out" && ls -l --time-style=+ | awk 'NR > 1 {print "  " $5 "\t" $NF}')
