# SPDX-License-Identifier: MIT
# The Debian packages built from this tree and read, not installed: their
# files, fields, dependencies, symbols files and lintian. Sourced by
# scripts/stages/70-packaging.sh, in its shell: $packages names them, and
# fail, step and quiet are the stage's; it leaves $debs, the packages'
# files, for scripts/checks/installed-packages.sh.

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
has libkestrova-explain1 "usr/lib/$multiarch/$explain_so" "usr/lib/$multiarch/$explain_library"
has libkestrova-dev usr/include/kestrova.h "usr/lib/$multiarch/libkestrova.so" \
  "usr/lib/$multiarch/cmake/kestrova/kestrovaConfig.cmake" \
  "usr/lib/$multiarch/pkgconfig/kestrova.pc" \
  usr/include/kestrova_explain.h "usr/lib/$multiarch/libkestrova_explain.so" \
  "usr/lib/$multiarch/pkgconfig/kestrova-explain.pc"
# Each library in its own runtime package alone.
for pair in "libkestrova4:libkestrova_explain" "libkestrova-explain1:libkestrova\\.so"; do
  ! dpkg-deb -c "$(deb "${pair%%:*}")" | grep -q "/${pair#*:}" || fail "${pair%%:*} holds ${pair#*:}"
done
dpkg-deb --fsys-tarfile "$(deb libkestrova-dev)" |
  tar -xO "./usr/lib/$multiarch/cmake/kestrova/kestrovaTargets.cmake" | grep -q 'add_library(kestrova::explain SHARED IMPORTED)' ||
  fail "libkestrova-dev's CMake package has no target kestrova::explain"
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
for p in libkestrova4 libkestrova-explain1 kestrova-tools; do dpkg-deb -x "$(deb "$p")" "$out/deb-files"; done
for pair in "libkestrova4:usr/lib/$multiarch/$library" "libkestrova-explain1:usr/lib/$multiarch/$explain_library" \
            kestrova-tools:usr/bin/kestrova; do
  p=${pair%%:*}
  shlibdeps=$(dpkg-deb -f "$(deb "$p")" Depends | tr ',' '\n' | sed 's/^ *//' | grep -v '^libkestrova' | paste -sd, | sed 's/,/, /g')
  read=$(/usr/bin/python3 scripts/release/needs.py depends "$out/deb-files/${pair#*:}" --skip libkestrova)
  [ "$read" = "$shlibdeps" ] || fail "$p: dpkg-shlibdeps wrote '$shlibdeps', its binary's needs give '$read'"
  echo "$p: $read, as dpkg-shlibdeps wrote"
done
# The tool depends on the explanation library's package exactly when it
# links that library (today it carries the engine itself).
if objdump -p "$out/deb-files/usr/bin/kestrova" | grep -q "NEEDED *$explain_so\$"; then
  dpkg-deb -f "$(deb kestrova-tools)" Depends | grep -qF "libkestrova-explain1 (= ${version}-1)" ||
    fail "kestrova-tools links $explain_so without depending on libkestrova-explain1"
elif dpkg-deb -f "$(deb kestrova-tools)" Depends | grep -qF libkestrova-explain1; then
  fail "kestrova-tools depends on libkestrova-explain1, whose library its kestrova does not link"
fi
# Each runtime package, as Debian's policy for a shared library asks: no
# unversioned link, a shlibs entry, the ldconfig trigger, and a symbols
# file of its exports, no more and no fewer: dpkg-gensymbols at its
# strictest (-c4) compares it with the packaged library's dynamic symbols.
# A copy without one export must fail it.
# symbols_match PACKAGE LIBRARY SYMBOLS: SYMBOLS is the symbols file of
# LIBRARY (a file name) in PACKAGE, unpacked in $out/runtime-root-PACKAGE.
symbols_match() {
  dpkg-gensymbols -c4 -p"$1" -v"$version-1" -P"$out/runtime-root-$1" -e"$out/runtime-root-$1/usr/lib/$multiarch/$2" \
    -I"$3" -O"$out/symbols-generated-$1" >"$out/gensymbols-$1.log" 2>&1
}
# PACKAGE:LIBRARY:SHLIBS:EXPORT-PATTERN:COUNT:AN-EXPORT
for entry in "libkestrova4:$library:libkestrova 4:Kestrova_[A-Za-z]*:9:Kestrova_GetVersionInfo" \
             "libkestrova-explain1:$explain_library:libkestrova_explain 1:KestrovaExplain_[A-Za-z]*:3:KestrovaExplain_Free"; do
  IFS=: read -r p file shlibs exports count one <<<"$entry"
  ! dpkg-deb -c "$(deb "$p")" | grep -q "/${file%%.so.*}\.so\$" || fail "$p holds the unversioned link"
  dpkg-deb --ctrl-tarfile "$(deb "$p")" | tar -xO ./shlibs | grep -qx "$shlibs $p (>= .*)" ||
    fail "$p has no shlibs entry"
  dpkg-deb --ctrl-tarfile "$(deb "$p")" | tar -xO ./triggers | grep -qx "activate-noawait ldconfig" ||
    fail "$p has no ldconfig trigger"
  pkg_root=$out/runtime-root-$p
  rm -rf "$pkg_root"
  dpkg-deb -R "$(deb "$p")" "$pkg_root"
  [ -f "$pkg_root/DEBIAN/symbols" ] || fail "$p has no symbols file"
  [ "$(grep -c "^ $exports@Base " "$pkg_root/DEBIAN/symbols")" = "$count" ] ||
    fail "the symbols file of $p does not name $count exports"
  symbols_match "$p" "$file" "$pkg_root/DEBIAN/symbols" ||
    { cat "$out/gensymbols-$p.log" >&2; fail "the symbols file of $p does not match the library's exports"; }
  grep -v "^ $one@" "$pkg_root/DEBIAN/symbols" >"$out/symbols-missing-one-$p"
  if symbols_match "$p" "$file" "$out/symbols-missing-one-$p"; then
    fail "dpkg-gensymbols passed a symbols file of $p without $one"
  fi
  grep -q "+ *$one@Base" "$out/gensymbols-$p.log" ||
    { cat "$out/gensymbols-$p.log" >&2; fail "dpkg-gensymbols failed without naming the missing export of $p"; }
  echo "$p: its symbols file names the $count exports, as dpkg-gensymbols -c4 reads the library; one left out fails it"
  dpkg-deb -f "$(deb libkestrova-dev)" Depends | grep -qF "$p (= ${version}-1)" ||
    fail "libkestrova-dev does not depend on its own $p"
done

step "lintian"
# No error, and no warning but these, each for its reason:
#   initial-upload-closes-no-bugs  the first revision of a package entering
#       Debian's own archive closes the bug that announced it; these
#       packages are built outside the archive and have no such bug.
# The runtime packages and the tools package each override one tag
# themselves, with its reason (cmake/debian/*.lintian-overrides).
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
for p in libkestrova4 libkestrova-explain1; do
  grep -q "^O: $p: maintscript-calls-ldconfig" "$out/lintian.txt" ||
    fail "lintian no longer sees the ldconfig call that $p overrides; drop the override"
done
grep -q '^O: kestrova-tools: hardening-no-fortify-functions' "$out/lintian.txt" ||
  fail "lintian no longer counts the tool as unfortified; drop the override of kestrova-tools"
for p in "${packages[@]}"; do
  dpkg-deb --fsys-tarfile "$(deb "$p")" | tar -xO "./usr/share/doc/$p/copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "$p has no machine-readable copyright file"
done
[ "$(dpkg-deb -f "$(deb libkestrova4)" Maintainer)" = "kestrova maintainers <maintainers@kestrova.invalid>" ] ||
  fail "the packages name the maintainer $(dpkg-deb -f "$(deb libkestrova4)" Maintainer)"

