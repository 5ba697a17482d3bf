#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The release: scripts/release.sh run on a clean clone, and each artefact
# used as its user would, on a machine where nothing else of kestrova is
# installed (temporary folders, virtual environments and a Wine prefix of
# the stage's own; nothing is installed system-wide). A second clone at
# another path makes the release again, and every file must be the same
# bytes.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
python=/usr/bin/python3
export PIP_DISABLE_PIP_VERSION_CHECK=1 PYTHONDONTWRITEBYTECODE=1
export JOBS=${JOBS:-$(nproc)}
out=${BUILD_DIR:-build/ci-release}
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
unset KESTROVA_LIBRARY LD_LIBRARY_PATH PKG_CONFIG_PATH CMAKE_PREFIX_PATH

step() { echo "--- $*"; }
fail() {
  echo "release stage: $*" >&2
  exit 1
}
V=$(bash scripts/version.sh)
major=${V%%.*}
IFS=. read -r _ npm_minor npm_patch npm_build <<<"$V"
npmV=$major.$npm_minor.$((npm_patch * 1000 + npm_build))

# Nothing of kestrova may be installed where a test would find it instead
# of the artefact's own files.
installed=$( (ldconfig -p | grep -F libkestrova; ls /usr/local/lib/libkestrova* 2>/dev/null;
              dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' libkestrova4 libkestrova-dev kestrova-tools 2>/dev/null |
              awk '$1 ~ /^.i/') || true)
[ -z "$installed" ] || fail "kestrova is installed on this machine; the artefacts must be used without it:"$'\n'"$installed"

# --- The release, from a clean clone -------------------------------------
# This tree when it is clean (CI's checkout); a clone of its commit when it
# has changes of its own, which the release command would refuse.
if [ -z "$(git status --porcelain --untracked-files=all)" ]; then
  first=$root
else
  step "the tree has uncommitted changes: releasing a clone of its commit $(git rev-parse --short HEAD)"
  first=$out/first/kestrova
  git clone -q --no-hardlinks "$root" "$first"
  git -C "$first" checkout -q --detach "$(git rev-parse HEAD)"
fi
status() { git -C "$first" status --porcelain --ignored --untracked-files=all; }
before=$(status)
step "scripts/release.sh"
start=$SECONDS
bash "$first/scripts/release.sh" >"$out/release-first.log" 2>&1 ||
  { cat "$out/release-first.log" >&2; fail "the release command failed"; }
echo "release made in $((SECONDS - start)) s"
rel=$first/out/release

# The release writes out/release/ and its build trees under out/, nothing
# else: no file outside out/ is new to the tree's status (the stage's own
# logs may be in it).
written=$(comm -13 <(sort <<<"$before") <(status | sort) | grep -v ' out/' | grep -vF "${out#"$first"/}" || true)
[ -z "$written" ] || fail "the release wrote outside out/:"$'\n'"$written"

step "the files of out/release"
glibc_tag() { # the manylinux tag of the wheel for ARCH, as written
  (cd "$rel" && ls kestrova-"$V"-py3-none-manylinux_2_*_"$1".whl) | sed "s/^kestrova-$V-py3-none-//; s/\.whl\$//"
}
tag_x86_64=$(glibc_tag x86_64)
tag_aarch64=$(glibc_tag aarch64)
expected="Kestrova.$V.nupkg
SHA256SUMS
kestrova-$V-linux-aarch64.tar.gz
kestrova-$V-linux-x86_64.tar.gz
kestrova-$V-py3-none-$tag_aarch64.whl
kestrova-$V-py3-none-$tag_x86_64.whl
kestrova-$V-py3-none-win32.whl
kestrova-$V-py3-none-win_amd64.whl
kestrova-$V-windows-x64.zip
kestrova-$V-windows-x86.zip
kestrova-$V-web.zip
kestrova-$npmV.tgz
kestrova-tools_$V-1_amd64.deb
libkestrova-dev_$V-1_amd64.deb
libkestrova${major}_$V-1_amd64.deb"
actual=$(cd "$rel" && ls | sort)
[ "$actual" = "$(sort <<<"$expected")" ] ||
  fail "out/release holds"$'\n'"$actual"$'\n'"not"$'\n'"$expected"
# NN is the highest GLIBC_ version that the bundled library imports.
for arch in x86_64 aarch64; do
  tag=$(glibc_tag "$arch")
  lib=$(unzip -Z1 "$rel/kestrova-$V-py3-none-$tag.whl" | grep "^kestrova/libkestrova\.so\.$major\$")
  unzip -p "$rel/kestrova-$V-py3-none-$tag.whl" "$lib" >"$out/wheel-lib-$arch.so"
  needed=$(objdump -T "$out/wheel-lib-$arch.so" | grep -o 'GLIBC_2\.[0-9]*' | sort -t. -k2n | tail -1)
  floor=17
  [ "$arch" = aarch64 ] || floor=5
  nn=${needed#GLIBC_2.}
  [ "$nn" -ge "$floor" ] || nn=$floor
  [ "$tag" = "manylinux_2_${nn}_$arch" ] || fail "the $arch wheel is tagged $tag; its library needs $needed"
  echo "$arch wheel: $tag (the library's highest symbol version: $needed)"
done
(cd "$rel" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the files"
[ "$(awk '{print $2}' "$rel/SHA256SUMS" | sort)" = "$(grep -vx SHA256SUMS <<<"$actual")" ] ||
  fail "SHA256SUMS does not list every other file"
(cd "$rel" && ls -l | awk 'NR > 1 {printf "  %8d  %s\n", $5, $NF}')

# Every artefact unpacked once, for the checks below.
unpacked=$out/unpacked
mkdir -p "$unpacked"
for f in "$rel"/*.tar.gz; do tar -C "$unpacked" -xzf "$f"; done
for f in "$rel"/*.zip; do unzip -q "$f" -d "$unpacked"; done
for f in "$rel"/*.whl "$rel"/*.nupkg; do unzip -q "$f" -d "$unpacked/$(basename "$f")"; done
for f in "$rel"/*.deb; do dpkg-deb -x "$f" "$unpacked/$(basename "$f")"; done
mkdir -p "$unpacked/kestrova-$npmV.tgz"
tar -C "$unpacked/kestrova-$npmV.tgz" -xzf "$rel/kestrova-$npmV.tgz"

step "nothing of the build machine inside"
# The clone's path, and the build trees', appear in no file of any artefact.
if grep -rlaF -e "$first" -e "/out/release-build" "$unpacked" >"$out/leaks.txt"; then
  fail "these files name the build's paths:"$'\n'"$(cat "$out/leaks.txt")"
fi

step "one native library a platform, the same bytes in each artefact"
same() { # WHAT FILE...: every FILE has the bytes of the first
  local what=$1 first_file=$2
  shift 2
  for f in "$@"; do
    cmp -s "$first_file" "$f" || fail "$what: ${f#"$unpacked"/} differs from ${first_file#"$unpacked"/}"
  done
  echo "$what: $((${#@} + 1)) copies, $(stat -c %s "$first_file") bytes, sha256 $(sha256sum <"$first_file" | cut -c1-16)"
}
so=libkestrova.so.$(sed -n 's/^#define KESTROVA_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\)$/\2/p' include/kestrova.h | paste -sd.)
nupkg=$unpacked/Kestrova.$V.nupkg
same linux-x86_64 "$unpacked/kestrova-$V-linux-x86_64/lib/$so" \
  "$unpacked/libkestrova${major}_$V-1_amd64.deb/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/$so" \
  "$unpacked/kestrova-$V-py3-none-$tag_x86_64.whl/kestrova/libkestrova.so.$major" \
  "$nupkg/runtimes/linux-x64/native/libkestrova.so"
same linux-aarch64 "$unpacked/kestrova-$V-linux-aarch64/lib/$so" \
  "$unpacked/kestrova-$V-py3-none-$tag_aarch64.whl/kestrova/libkestrova.so.$major" \
  "$nupkg/runtimes/linux-arm64/native/libkestrova.so"
same windows-x64 "$unpacked/kestrova-$V-windows-x64/bin/kestrova.dll" \
  "$unpacked/kestrova-$V-py3-none-win_amd64.whl/kestrova/kestrova.dll" \
  "$nupkg/runtimes/win-x64/native/kestrova.dll"
same windows-x86 "$unpacked/kestrova-$V-windows-x86/bin/kestrova.dll" \
  "$unpacked/kestrova-$V-py3-none-win32.whl/kestrova/kestrova.dll" \
  "$nupkg/runtimes/win-x86/native/kestrova.dll"
grep -q 'ARM aarch64' <<<"$(file -b "$nupkg/runtimes/linux-arm64/native/libkestrova.so")" ||
  fail "the linux-arm64 library is not a 64-bit ARM ELF file"
grep -q 'Intel 80386' <<<"$(file -b "$nupkg/runtimes/win-x86/native/kestrova.dll")" ||
  fail "the win-x86 library is not a 32-bit DLL"

# --- The tarballs ---------------------------------------------------------
# one_top ARCHIVE NAME: every entry of the archive lies in the folder NAME.
one_top() {
  local tops
  case "$1" in
    *.tar.gz) tops=$(tar -tzf "$1" | cut -d/ -f1 | sort -u) ;;
    *.zip) tops=$(unzip -Z1 "$1" | cut -d/ -f1 | sort -u) ;;
  esac
  [ "$tops" = "$2" ] || fail "$(basename "$1") has the top folders '$tops', not $2"
}
for platform in linux-x86_64 linux-aarch64; do
  top=kestrova-$V-$platform
  step "tarball $top.tar.gz: unpacked, moved, used"
  one_top "$rel/$top.tar.gz" "$top"
  t=$out/tarball-$platform
  mkdir -p "$t/unpacked-here"
  tar -C "$t/unpacked-here" -xzf "$rel/$top.tar.gz"
  # Moved whole, somewhere else, after unpacking.
  mv "$t/unpacked-here/$top" "$t/moved"
  prefix=$t/moved
  for f in bin/kestrova "lib/$so" "lib/libkestrova.so.$major" lib/libkestrova.so include/kestrova.h \
           lib/cmake/kestrova/kestrovaConfig.cmake lib/cmake/kestrova/kestrovaConfigVersion.cmake \
           lib/pkgconfig/kestrova.pc share/man/man1/kestrova.1.gz LICENSE; do
    [ -e "$prefix/$f" ] || fail "$top lacks $f"
  done
  [ "$(readlink "$prefix/lib/libkestrova.so.$major")" = "$so" ] || fail "$top: libkestrova.so.$major is not a link to $so"
  [ "$(readlink "$prefix/lib/libkestrova.so")" = "libkestrova.so.$major" ] || fail "$top: libkestrova.so is not a link"
  grep -qF 'Library runpath: [$ORIGIN/../lib]' <<<"$(readelf -d "$prefix/bin/kestrova")" ||
    fail "$top: bin/kestrova has no run path \$ORIGIN/../lib"
  if [ "$platform" = linux-x86_64 ]; then
    run=()
    cc=cc
  else
    run=(qemu-aarch64 -L /usr/aarch64-linux-gnu)
    cc=aarch64-linux-gnu-gcc
  fi
  [ "$("${run[@]}" "$prefix/bin/kestrova" --version)" = "kestrova $V" ] ||
    fail "$top: bin/kestrova does not run from the moved tree"
  [ "$("${run[@]}" "$prefix/bin/kestrova" map QN5463-ABCDEFGH)" = "QN5463-ABCD" ] ||
    fail "$top: bin/kestrova map"

  # pkg-config finds the tree where it now is.
  export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
  [ "$(pkg-config --modversion kestrova)" = "$V" ] || fail "$top: kestrova.pc has the wrong version"
  [ "$(readlink -f "$(pkg-config --variable=includedir kestrova)")" = "$prefix/include" ] ||
    fail "$top: kestrova.pc names $(pkg-config --variable=includedir kestrova), not the moved tree"
  mkdir -p "$t/consumer-pc"
  make -s -C tests/consumer CC="$cc" OUT="$t/consumer-pc" >"$t/consumer-pc.log" 2>&1 ||
    { cat "$t/consumer-pc.log" >&2; fail "$top: the pkg-config consumer does not build"; }
  if [ "$platform" = linux-x86_64 ]; then
    LD_LIBRARY_PATH=$(pkg-config --variable=libdir kestrova) "$t/consumer-pc/consumer" >/dev/null
  else
    "${run[@]}" -E LD_LIBRARY_PATH="$(pkg-config --variable=libdir kestrova)" "$t/consumer-pc/consumer" >/dev/null
  fi
  unset PKG_CONFIG_PATH

  # find_package(kestrova 4.2 CONFIG) through CMAKE_PREFIX_PATH. On x86_64
  # the consumer is built and run; the aarch64 tree is a foreign one, whose
  # package a cross build reads the same way.
  if [ "$platform" = linux-x86_64 ]; then
    cmake -S tests/consumer -B "$t/consumer-cmake" -DCMAKE_PREFIX_PATH="$prefix" >"$t/consumer-cmake.log" 2>&1 &&
      cmake --build "$t/consumer-cmake" >>"$t/consumer-cmake.log" 2>&1 ||
      { cat "$t/consumer-cmake.log" >&2; fail "$top: the find_package consumer does not build"; }
    "$t/consumer-cmake/consumer" >/dev/null
    grep -qF "$prefix/lib/libkestrova.so.$major" <<<"$(ldd "$t/consumer-cmake/consumer")" ||
      fail "$top: the find_package consumer does not load the tree's library"
  else
    cmake -S tests/consumer -B "$t/consumer-cmake" \
      --toolchain "$root/cmake/toolchains/aarch64-linux-gnu.cmake" \
      -Dkestrova_DIR="$prefix/lib/cmake/kestrova" >"$t/consumer-cmake.log" 2>&1 &&
      cmake --build "$t/consumer-cmake" >>"$t/consumer-cmake.log" 2>&1 ||
      { cat "$t/consumer-cmake.log" >&2; fail "$top: the cross-built find_package consumer does not build"; }
    "${run[@]}" "$t/consumer-cmake/consumer" >/dev/null
  fi
  mv "$t/moved" "$t/moved-again"
  [ "$("${run[@]}" "$t/moved-again/bin/kestrova" --version)" = "kestrova $V" ] ||
    fail "$top: bin/kestrova does not run after a second move"
done

# --- The Windows ZIPs -------------------------------------------------------
step "Wine prefix"
export WINEPREFIX=$out/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
wineboot -i >/dev/null 2>&1
for platform in windows-x64 windows-x86; do
  top=kestrova-$V-$platform
  step "ZIP $top.zip: a MinGW host, an MSVC-linked host and the tool under Wine"
  one_top "$rel/$top.zip" "$top"
  z=$out/zip-$platform
  mkdir -p "$z"
  unzip -q "$rel/$top.zip" -d "$z"
  tree=$z/$top
  listing=$(cd "$tree" && find . -type f | sed 's|^\./||' | sort)
  want="LICENSE
bin/kestrova.dll
bin/kestrova.exe
include/kestrova.h
lib/cmake/kestrova/kestrovaConfig.cmake
lib/cmake/kestrova/kestrovaConfigVersion.cmake
lib/cmake/kestrova/kestrovaTargets-relwithdebinfo.cmake
lib/cmake/kestrova/kestrovaTargets.cmake
lib/kestrova.def
lib/kestrova.lib
lib/libkestrova.dll.a
lib/pkgconfig/kestrova.pc"
  [ "$listing" = "$want" ] || fail "$top holds"$'\n'"$listing"
  if [ "$platform" = windows-x64 ]; then
    triple=x86_64-w64-mingw32 bits=64 wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
  else
    triple=i686-w64-mingw32 bits=32 wine=wine
  fi
  # Only system DLLs: what any Windows has, and the tool's kestrova.dll.
  for pe in bin/kestrova.dll bin/kestrova.exe; do
    imports=$("$triple-objdump" -p "$tree/$pe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort | paste -sd' ')
    echo "$pe imports: $imports"
    for dll in $imports; do
      case "$dll" in
        kernel32.dll | msvcrt.dll | advapi32.dll | user32.dll | ntdll.dll) ;;
        kestrova.dll) [ "$pe" = bin/kestrova.exe ] || fail "$top: $pe imports itself" ;;
        *) fail "$top: $pe imports $dll, which is no system DLL" ;;
      esac
    done
  done
  # The MSVC import library names the nine exports, each imported by the
  # DLL's plain export name; on x86 the names a caller asks for are the
  # stdcall ones (Name@N).
  names=$(llvm-nm-14 "$tree/lib/kestrova.lib" 2>/dev/null | awk '$2 == "T" {print $3}' | sort)
  exports=$(sed -n 's/^[[:space:]]*\(Kestrova_[A-Za-z]*\)\(@[0-9]*\)\{0,1\} @[0-9]*.*/\1\2/p' "$tree/lib/kestrova.def" | sort)
  [ "$(wc -l <<<"$exports")" -eq 9 ] || fail "$top: lib/kestrova.def names $(wc -l <<<"$exports") exports, not nine"
  if [ "$bits" = 32 ]; then decorated=$(sed 's/^/_/' <<<"$exports"); else decorated=$exports; fi
  want_names=$( (cat <<<"$decorated"; sed 's/^/__imp_/' <<<"$decorated") | sort)
  [ "$names" = "$want_names" ] || fail "$top: kestrova.lib names"$'\n'"$names"$'\n'"not"$'\n'"$want_names"
  mkdir -p "$z/msvc-host"
  cp "$tree/bin/kestrova.dll" "$z/msvc-host/"
  cmake -DBITS=$bits -DCLANG=clang -DLLD_LINK="$(command -v lld-link || echo /usr/lib/llvm-14/bin/lld-link)" \
    -DSOURCE="$root/tests/win32/msvc_link_test.c" -DINCLUDE_DIR="$tree/include" \
    -DIMPORT_LIBRARY="$tree/lib/kestrova.lib" -DDLL="$z/msvc-host/kestrova.dll" \
    -DWORK_DIR="$z/msvc-obj" -DEMULATOR="$wine" -P "$root/tests/win32/check_msvc_link.cmake"
  # A MinGW host through lib/libkestrova.dll.a, run with the ZIP's DLL
  # beside it.
  mkdir -p "$z/mingw-host"
  "$triple-gcc-posix" -std=c99 -Wall -Wextra -Wpedantic -Werror -I"$tree/include" \
    -o "$z/mingw-host/consumer.exe" tests/consumer/consumer.c -L"$tree/lib" -lkestrova
  cp "$tree/bin/kestrova.dll" "$z/mingw-host/"
  (cd "$z/mingw-host" && "$wine" consumer.exe >/dev/null) || fail "$top: the MinGW host fails under Wine"
  grep -qi 'DLL Name: kestrova.dll' <<<"$("$triple-objdump" -p "$z/mingw-host/consumer.exe")" ||
    fail "$top: the MinGW host does not import kestrova.dll"
  printed=$(cd "$tree/bin" && "$wine" kestrova.exe version | tr -d '\r')
  grep -qF "$V" <<<"$printed" || fail "$top: bin/kestrova.exe version printed:"$'\n'"$printed"
  echo "$top: bin/kestrova.exe version: $(head -1 <<<"$printed")"
done

# --- The wheels -------------------------------------------------------------
step "wheels: RECORD, WHEEL and the tag of the file name"
"$python" - "$rel" <<'EOF'
import base64, csv, hashlib, io, pathlib, sys, zipfile
for path in sorted(pathlib.Path(sys.argv[1]).glob("*.whl")):
    name, version, python, abi, platform = path.stem.split("-")
    with zipfile.ZipFile(path) as wheel:
        info = f"{name}-{version}.dist-info"
        fields = dict(line.split(": ", 1) for line in wheel.read(f"{info}/WHEEL").decode().splitlines() if ": " in line)
        assert fields["Root-Is-Purelib"] == "false", (path.name, fields)
        assert fields["Tag"] == f"{python}-{abi}-{platform}", (path.name, fields)
        rows = list(csv.reader(io.StringIO(wheel.read(f"{info}/RECORD").decode())))
        assert sorted(r[0] for r in rows) == sorted(wheel.namelist()), path.name
        for entry, digest, size in rows:
            if entry == f"{info}/RECORD":
                continue
            data = wheel.read(entry)
            want = "sha256=" + base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
            assert (digest, size) == (want, str(len(data))), (path.name, entry)
        native = [n for n in wheel.namelist() if n in ("kestrova/libkestrova.so.4", "kestrova/kestrova.dll")]
        assert len(native) == 1, (path.name, native)
        print(f"{path.name}: {len(rows)} files, RECORD right, {native[0]}")
EOF

step "the x86_64 wheel in a fresh virtual environment, with no other kestrova on the machine"
venv=$out/venv
"$python" -m venv "$venv"
"$venv/bin/python" -m pip install -q --no-index "$rel/kestrova-$V-py3-none-$tag_x86_64.whl"
# From a folder of its own, so that only the installed package can answer;
# the smoke test is the binding's own.
mkdir -p "$out/elsewhere"
cp bindings/python/examples/smoke.py "$out/elsewhere/"
(cd "$out/elsewhere" && "$venv/bin/python" smoke.py)
site=$("$venv/bin/python" -c 'import sysconfig; print(sysconfig.get_paths()["platlib"])')
loaded=$(cd "$out/elsewhere" && "$venv/bin/python" -c 'import kestrova.native as n; print(n.lib._name)')
[ "$loaded" = "$site/kestrova/libkestrova.so.$major" ] || fail "the wheel's binding loaded $loaded, not its own library"
# KESTROVA_LIBRARY still decides when it is set.
other=$out/tarball-linux-x86_64/moved-again/lib/libkestrova.so.$major
loaded=$(cd "$out/elsewhere" && KESTROVA_LIBRARY=$other "$venv/bin/python" -c 'import kestrova.native as n; print(n.lib._name)')
[ "$loaded" = "$other" ] || fail "with KESTROVA_LIBRARY set the binding loaded $loaded"
# Without the bundled library, the error names every place it tried.
mv "$site/kestrova/libkestrova.so.$major" "$out/bundled-aside"
if message=$(cd "$out/elsewhere" && "$venv/bin/python" -c 'import kestrova' 2>&1); then
  fail "import kestrova succeeded with no library anywhere"
fi
mv "$out/bundled-aside" "$site/kestrova/libkestrova.so.$major"
grep -q "LibraryNotFoundError" <<<"$message" && grep -qF "libkestrova.so.$major" <<<"$message" ||
  fail "with no library the import says:"$'\n'"$message"
echo "no library: $(grep LibraryNotFoundError <<<"$message" | tail -1)"
# The other wheels hold their platform's library; no Python of theirs runs
# here.
for whl in "$tag_aarch64:aarch64:ARM aarch64" "win_amd64:windows-x64:x86-64" "win32:windows-x86:Intel 80386"; do
  IFS=: read -r tag _ kind <<<"$whl"
  dir=$unpacked/kestrova-$V-py3-none-$tag.whl/kestrova
  grep -q "$kind" <<<"$(file -b "$dir"/libkestrova.so.* "$dir"/kestrova.dll 2>/dev/null)" ||
    fail "the $tag wheel's library is not $kind"
done

# --- The NuGet package --------------------------------------------------------
step "NuGet package: layout, nuspec, a mono host with the linux-x64 library"
want="Kestrova.nuspec
[Content_Types].xml
_rels/.rels
lib/netstandard2.0/Kestrova.Net.dll
lib/netstandard2.0/Kestrova.Net.xml
runtimes/linux-arm64/native/libkestrova.so
runtimes/linux-x64/native/libkestrova.so
runtimes/win-x64/native/kestrova.dll
runtimes/win-x86/native/kestrova.dll"
listing=$(unzip -Z1 "$rel/Kestrova.$V.nupkg" | grep -v '^package/services/metadata/core-properties/[0-9a-f]*\.psmdcp$' | sort)
[ "$listing" = "$(sort <<<"$want")" ] || fail "the package holds"$'\n'"$listing"
"$python" - "$nupkg" "$V" <<'EOF'
import pathlib, sys
import xml.etree.ElementTree as ET
root, version = pathlib.Path(sys.argv[1]), sys.argv[2]
ns = {"n": "http://schemas.microsoft.com/packaging/2013/05/nuspec.xsd"}
meta = ET.parse(root / "Kestrova.nuspec").getroot().find("n:metadata", ns)
text = lambda tag: meta.find(f"n:{tag}", ns).text
assert text("id") == "Kestrova" and text("version") == version, (text("id"), text("version"))
assert text("authors") == "The kestrova authors", text("authors")
lic = meta.find("n:license", ns)
assert lic.get("type") == "expression" and lic.text == "MIT", lic.attrib
assert text("description").strip()
# Every part has a content type, and the relationships point at parts.
types = ET.parse(root / "[Content_Types].xml").getroot()
extensions = {d.get("Extension") for d in types}
parts = [p for p in root.rglob("*") if p.is_file() and p.name != "[Content_Types].xml"]
for p in parts:
    ext = p.name.rsplit(".", 1)[-1] if "." in p.name else ""
    assert ext in extensions, f"no content type for {p}"
for rel in ET.parse(root / "_rels" / ".rels").getroot():
    assert (root / rel.get("Target").lstrip("/")).is_file(), rel.get("Target")
print("nuspec: Kestrova", version, "MIT, The kestrova authors; content types and relationships complete")
EOF
app=$out/dotnet-host
mkdir -p "$app"
cp "$nupkg/lib/netstandard2.0/Kestrova.Net.dll" "$nupkg/runtimes/linux-x64/native/libkestrova.so" "$app/"
mcs -nologo -warnaserror+ -r:"$app/Kestrova.Net.dll" -out:"$app/Smoke.exe" bindings/dotnet/examples/Smoke.cs
(cd / && mono "$app/Smoke.exe")

# --- The Debian packages ------------------------------------------------------
step "Debian packages: names, versions and files, unpacked (not installed)"
arch=$(dpkg --print-architecture)
for p in "libkestrova$major" libkestrova-dev kestrova-tools; do
  [ "$(dpkg-deb -f "$rel/${p}_$V-1_$arch.deb" Package Version)" = "Package: $p"$'\n'"Version: $V-1" ] ||
    fail "${p}_$V-1_$arch.deb is not package $p, version $V-1"
done
# lintian as the packaging stage holds its own build to it: no error, no
# warning but the one it accepts, for the reason given there.
lintian "$rel"/*.deb 2>&1 | grep -v '^running with root privileges' >"$out/lintian.txt" || true
unexpected=$(awk '/^E: / || (/^W: / && $3 != "initial-upload-closes-no-bugs")' "$out/lintian.txt")
[ -z "$unexpected" ] || fail "lintian:"$'\n'"$unexpected"
debroot=$out/deb-root
for p in "$rel"/*.deb; do dpkg-deb -x "$p" "$debroot"; done
# The tools package carries the browser page, the same files as the ZIP's.
step "the browser page: the ZIP's files, and the same in the tools package"
webzip=$out/web-zip
mkdir -p "$webzip"
unzip -q "$rel/kestrova-$V-web.zip" -d "$webzip"
[ -f "$webzip/kestrova-$V-web/index.html" ] || fail "kestrova-$V-web.zip holds no kestrova-$V-web/index.html"
diff -r "$webzip/kestrova-$V-web" "$debroot/usr/share/kestrova/web" ||
  fail "the tools package's share/kestrova/web is not the web ZIP's page"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
[ "$(LD_LIBRARY_PATH=$debroot/usr/lib/$multiarch "$debroot/usr/bin/kestrova" --version)" = "kestrova $V" ] ||
  fail "the packaged tool does not run against the packaged library"

# --- The npm package ----------------------------------------------------------
step "npm package: its files and package.json (the README's commands install and run it)"
pkg=$unpacked/kestrova-$npmV.tgz/package
[ "$(cd "$pkg" && find . -type f | sed 's|^\./||' | sort | paste -sd' ')" = \
  "LICENSE README.md browser.js kestrova.d.ts kestrova.js kestrova.wasm node.js package.json" ] ||
  fail "kestrova-$npmV.tgz holds $(cd "$pkg" && find . -type f | sort | paste -sd' ')"
node -e '
const p = require(process.argv[1]);
if (p.name !== "kestrova" || p.version !== process.argv[2] || p.type !== "module") throw new Error(JSON.stringify(p));
if (p.dependencies || p.optionalDependencies || p.peerDependencies) throw new Error("the package has dependencies");
if (!p.engines || !p.engines.node) throw new Error("the package names no Node.js versions");' "$pkg/package.json" "$npmV" ||
  fail "kestrova-$npmV.tgz: package.json is not kestrova $npmV without dependencies"
echo "kestrova-$npmV.tgz: $(stat -c %s "$rel/kestrova-$npmV.tgz") bytes packed, $(cat "$pkg"/* | wc -c) bytes unpacked"

# --- The README's commands ---------------------------------------------------
# The "Download and use" section's shell-session blocks, run as written by
# the doc examples' runner in a folder that holds the downloaded files
# alone (the blocks are not of the tree: the tree's own doc_examples test
# leaves them be).
step "README \"Download and use\": its commands, in a folder of the downloads"
downloads=$out/downloads
mkdir -p "$downloads"
cp "$rel"/* "$downloads/"
awk '/^## Download and use$/ { on = 1 } on && /^## / && !/^## Download and use$/ { on = 0 } on' README.md |
  sed 's/^```shell-session$/```console/' >"$downloads/download-and-use.md"
grep -q '^```console$' "$downloads/download-and-use.md" || fail "README.md has no \"Download and use\" examples"
# The folder is no git tree of its own: the runner copies it whole, and
# must not take this tree's repository, which may lie above it, for its.
HOME=$out/home GIT_CEILING_DIRECTORIES=$out bash tests/doc_examples/run_doc_examples.sh "$downloads" /usr/bin/env download-and-use.md ||
  fail "the README's \"Download and use\" commands do not work as written"

# --- Reproducible -------------------------------------------------------------
step "a second release, from a clone at another path: the same bytes"
second=$out/second/a/longer/path/kestrova-clone
git clone -q --no-hardlinks "$first" "$second"
git -C "$second" checkout -q --detach "$(git -C "$first" rev-parse HEAD)"
start=$SECONDS
bash "$second/scripts/release.sh" >"$out/release-second.log" 2>&1 ||
  { cat "$out/release-second.log" >&2; fail "the second release failed"; }
echo "second release made in $((SECONDS - start)) s"
differ=()
for f in "$rel"/*; do
  cmp -s "$f" "$second/out/release/$(basename "$f")" || differ+=("$(basename "$f")")
done
[ "$(cd "$second/out/release" && ls)" = "$(cd "$rel" && ls)" ] || fail "the second release has other files"
if [ ${#differ[@]} -ne 0 ]; then
  for f in "${differ[@]}"; do
    echo "$f differs:"
    cmp -l "$rel/$f" "$second/out/release/$f" | head -5
  done
  fail "not reproducible: ${differ[*]}"
fi
echo "all $(ls "$rel" | wc -l) files byte-identical"

step "a tree with uncommitted changes is refused, and its files named"
echo "changed" >>"$second/README.md"
echo "new" >"$second/notes.txt"
if msg=$(bash "$second/scripts/release.sh" 2>&1); then
  fail "the release was made from a changed tree"
fi
grep -q 'README.md' <<<"$msg" && grep -q 'notes.txt' <<<"$msg" && grep -q -- '--allow-dirty' <<<"$msg" ||
  fail "the refusal does not name the changed files and --allow-dirty:"$'\n'"$msg"
[ -f "$second/out/release/SHA256SUMS" ] || fail "the refused release removed out/release"
echo "release stage: all checks passed"
