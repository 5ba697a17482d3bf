# SPDX-License-Identifier: MIT
# The Debian packages, unpacked (not installed).
# Sourced by scripts/stages/90-release.sh, in its shell: the release is in
# $rel, its files unpacked in $unpacked (from libraries.sh on), and fail
# and step are the stage's.

# --- The Debian packages ------------------------------------------------------
step "Debian packages: names, versions and files, unpacked (not installed)"
arch=$(dpkg --print-architecture)
debian_packages=("libkestrova$major" libkestrova-explain1 libkestrova-dev kestrova-tools)
for a in amd64 arm64; do
  for p in "${debian_packages[@]}"; do
    [ "$(dpkg-deb -f "$rel/${p}_$V-1_$a.deb" Package Version Architecture)" = \
      "Package: $p"$'\n'"Version: $V-1"$'\n'"Architecture: $a" ] ||
      fail "${p}_$V-1_$a.deb is not package $p, version $V-1, of $a"
  done
done
grep -q 'ARM aarch64' <<<"$(file -b "$unpacked/kestrova-tools_$V-1_arm64.deb/usr/bin/kestrova")" ||
  fail "the arm64 tools package's kestrova is not a 64-bit ARM program"
[ "$("${run_aarch64[@]}" -E LD_LIBRARY_PATH="$unpacked/libkestrova${major}_$V-1_arm64.deb/usr/lib/aarch64-linux-gnu" \
      "$unpacked/kestrova-tools_$V-1_arm64.deb/usr/bin/kestrova" --version)" = "kestrova $V" ] ||
  fail "the arm64 packaged tool does not run against the arm64 packaged library"
# Each package's dependencies on the C and C++ runtimes are those that its
# own binaries' version needs give: on amd64 dpkg-shlibdeps wrote them (and
# the packaging stage holds that reading to dpkg-shlibdeps), on arm64 the
# release read them from the cross-built binaries (scripts/release/needs.py
# depends).
for a in amd64 arm64; do
  case "$a" in amd64) triplet=x86_64-linux-gnu ;; arm64) triplet=aarch64-linux-gnu ;; esac
  for pair in "libkestrova$major:usr/lib/$triplet/$so:" "libkestrova-explain1:usr/lib/$triplet/$explain_file:" \
              "kestrova-tools:usr/bin/kestrova:libkestrova$major (= $V-1), "; do
    IFS=: read -r p file own <<<"$pair"
    want=$own$("$python" "$needs" depends "$unpacked/${p}_$V-1_$a.deb/$file" --skip libkestrova)
    [ "$(dpkg-deb -f "$rel/${p}_$V-1_$a.deb" Depends)" = "$want" ] ||
      fail "${p}_$V-1_$a.deb depends on '$(dpkg-deb -f "$rel/${p}_$V-1_$a.deb" Depends)'; its $file needs '$want'"
  done
  echo "$a: kestrova-tools depends on $(dpkg-deb -f "$rel/kestrova-tools_$V-1_$a.deb" Depends)"
  echo "$a: libkestrova-explain1 depends on $(dpkg-deb -f "$rel/libkestrova-explain1_$V-1_$a.deb" Depends)"
done
# That reading is the binary's own: an aarch64 library that needs GCC 12's
# libstdc++ (the standard library's bounds checks) depends on it, where the
# amd64 tool's would say GCC 11's.
printf '%s\n' '#include <array>' '#include <cstddef>' \
  'extern "C" int Kestrova_Probe(std::size_t i) { static std::array<int, 4> a{1, 2, 3, 4}; return a[i]; }' \
  >"$out/depends-probe.cpp"
aarch64-linux-gnu-g++ -O2 -shared -fPIC -D_GLIBCXX_ASSERTIONS -o "$out/depends-probe.so" "$out/depends-probe.cpp"
probe_depends=$("$python" "$needs" depends "$out/depends-probe.so")
grep -q 'libstdc++6 (>= 12)' <<<"$probe_depends" ||
  fail "an aarch64 library that needs GLIBCXX_3.4.30 gives the dependencies '$probe_depends'"
echo "an aarch64 probe that needs GLIBCXX_3.4.30: $probe_depends"
# The library and its development files are Multi-Arch: same, and install
# for amd64 and arm64 side by side: each file that both architectures'
# packages hold is the same bytes in both, and dpkg unpacks all four into
# one root (a scratch database of its own; nothing is configured, so no
# maintainer script runs).
for p in "${debian_packages[@]}"; do
  want=same
  [ "$p" != kestrova-tools ] || want=no
  for a in amd64 arm64; do
    [ "$(dpkg-deb -f "$rel/${p}_$V-1_$a.deb" Multi-Arch)" = "$want" ] ||
      fail "${p}_$V-1_$a.deb is Multi-Arch: $(dpkg-deb -f "$rel/${p}_$V-1_$a.deb" Multi-Arch), not $want"
  done
done
for p in "libkestrova$major" libkestrova-explain1 libkestrova-dev; do
  shared=$(comm -12 <(cd "$unpacked/${p}_$V-1_amd64.deb" && find . -type f | sort) \
                    <(cd "$unpacked/${p}_$V-1_arm64.deb" && find . -type f | sort))
  for f in $shared; do
    cmp -s "$unpacked/${p}_$V-1_amd64.deb/$f" "$unpacked/${p}_$V-1_arm64.deb/$f" ||
      fail "$p: ${f#./} differs between amd64 and arm64, which Multi-Arch: same forbids"
  done
done
side=$out/multiarch-root
mkdir -p "$side/var/lib/dpkg/info" "$side/var/lib/dpkg/updates"
: >"$side/var/lib/dpkg/status"
dpkg --root="$side" --add-architecture arm64
dpkg --root="$side" --force-depends --unpack \
  "$rel/libkestrova${major}_$V-1_amd64.deb" "$rel/libkestrova-explain1_$V-1_amd64.deb" "$rel/libkestrova-dev_$V-1_amd64.deb" \
  "$rel/libkestrova${major}_$V-1_arm64.deb" "$rel/libkestrova-explain1_$V-1_arm64.deb" "$rel/libkestrova-dev_$V-1_arm64.deb" \
  >"$side.log" 2>&1 ||
  { cat "$side.log" >&2; fail "dpkg does not unpack the amd64 and arm64 library packages side by side"; }
unpacked_both=$(dpkg-query --root="$side" -W -f='${Package}:${Architecture} ${db:Status-Abbrev}\n' | sort | paste -sd' ')
[ "$unpacked_both" = "libkestrova-dev:amd64 iU  libkestrova-dev:arm64 iU  libkestrova-explain1:amd64 iU  libkestrova-explain1:arm64 iU  libkestrova$major:amd64 iU  libkestrova$major:arm64 iU " ] ||
  fail "dpkg holds after unpacking both architectures: $unpacked_both"
for a in x86_64 aarch64; do
  [ -f "$side/usr/lib/$a-linux-gnu/$so" ] && [ -L "$side/usr/lib/$a-linux-gnu/libkestrova.so" ] ||
    fail "the side-by-side root lacks the $a library or its link"
  [ -f "$side/usr/lib/$a-linux-gnu/$explain_file" ] && [ -L "$side/usr/lib/$a-linux-gnu/libkestrova_explain.so" ] ||
    fail "the side-by-side root lacks the $a explanation library or its link"
done
echo "amd64 and arm64 side by side: $unpacked_both"
# The symbols file of each runtime package, as the packaging stage holds
# its own build's.
for a in amd64 arm64; do
  dpkg-deb --ctrl-tarfile "$rel/libkestrova${major}_$V-1_$a.deb" | tar -xO ./symbols >"$out/symbols-$a"
  grep -qx "libkestrova.so.$major libkestrova$major #MINVER#" "$out/symbols-$a" &&
    [ "$(grep -c '^ Kestrova_[A-Za-z]*@Base ' "$out/symbols-$a")" = 9 ] ||
    fail "libkestrova${major}_$V-1_$a.deb has no symbols file of the nine exports"
  dpkg-deb --ctrl-tarfile "$rel/libkestrova-explain1_$V-1_$a.deb" | tar -xO ./symbols >"$out/symbols-explain-$a"
  grep -qx "$explain_so libkestrova-explain1 #MINVER#" "$out/symbols-explain-$a" &&
    [ "$(grep -c '^ KestrovaExplain_[A-Za-z]*@Base ' "$out/symbols-explain-$a")" = 3 ] ||
    fail "libkestrova-explain1_$V-1_$a.deb has no symbols file of the three exports"
  dpkg-deb --ctrl-tarfile "$rel/libkestrova-explain1_$V-1_$a.deb" | tar -xO ./shlibs |
    grep -qx "libkestrova_explain 1 libkestrova-explain1 (>= $V-1)" ||
    fail "libkestrova-explain1_$V-1_$a.deb has no shlibs entry"
done
# lintian as the packaging stage holds its own build to it: no error, no
# warning but the one it accepts, for the reason given there.
lintian --display-info "$rel"/*.deb 2>&1 | grep -v '^running with root privileges' >"$out/lintian.txt" || true
unexpected=$(awk '/^E: / || (/^W: / && $3 != "initial-upload-closes-no-bugs") || $3 ~ /^hardening-/' "$out/lintian.txt")
[ -z "$unexpected" ] || fail "lintian:"$'\n'"$unexpected"
debroot=$out/deb-root
for p in "$rel"/*_"$arch".deb; do dpkg-deb -x "$p" "$debroot"; done
