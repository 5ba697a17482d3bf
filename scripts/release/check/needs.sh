# SPDX-License-Identifier: MIT
# What the Linux binaries need, against what the release says they need.
# Sourced by scripts/stages/90-release.sh, in its shell: the release is in
# $rel, its files unpacked in $unpacked (from libraries.sh on), and fail
# and step are the stage's.

# --- What the binaries need -------------------------------------------------
# Every versioned need (GLIBC_, GLIBCXX_, CXXABI_, GCC_) of every ELF file
# of every artefact, read from its version needs as the loader and
# auditwheel read them, against docs/downloading.md's table, each tarball's
# REQUIREMENTS and each wheel's tag (scripts/release/needs.py check). The
# library is a C library: it needs no C++ runtime, nor anything above
# manylinux2014's.
step "what the Linux binaries need: docs/downloading.md's table, REQUIREMENTS and the wheels' tags"
needs=$root/scripts/release/needs.py
"$python" "$needs" check --doc docs/downloading.md "$rel" || fail "the release claims less than its binaries need"
for arch in x86_64 aarch64; do
  [ "$(objdump -p "$out/wheel-lib-$arch.so" | awk '$1 == "NEEDED" {print $2}' | grep -v '^libc\.so\.6$\|^ld-linux' || true)" = "" ] ||
    fail "the $arch library needs more than the C library: $(objdump -p "$out/wheel-lib-$arch.so" | awk '$1 == "NEEDED" {print $2}' | paste -sd' ')"
done
# The check itself, on copies of the x86_64 wheel and tarball: a library
# built with the standard library's bounds checks (which needs GCC 12's
# libstdc++), and a page that promises an older glibc than the library
# needs.
planted=$out/needs-planted
mkdir -p "$planted/release" "$planted/build"
printf '%s\n' '#include <array>' '#include <cstddef>' \
  'extern "C" int Kestrova_Probe(std::size_t i) { static std::array<int, 4> a{1, 2, 3, 4}; return a[i]; }' \
  >"$planted/build/probe.cpp"
g++ -O2 -shared -fPIC -D_GLIBCXX_ASSERTIONS -Wl,-soname,libkestrova.so.$major -o "$planted/build/libkestrova.so.$major" \
  "$planted/build/probe.cpp"
wheel=kestrova-$V-py3-none-$tag_x86_64.whl
cp "$rel/$wheel" "$planted/release/"
(cd "$planted/build" && mkdir -p kestrova && cp "libkestrova.so.$major" kestrova/ && zip -q "$planted/release/$wheel" "kestrova/libkestrova.so.$major")
if "$python" "$needs" check --doc docs/downloading.md "$planted/release" 2>"$planted/checked.txt"; then
  fail "the needs check passed a wheel whose library needs GCC 12's libstdc++"
fi
grep -q "needs GLIBCXX_3\.4\.30, above what its tag $tag_x86_64 allows" "$planted/checked.txt" &&
  grep -q "more than manylinux2014 allows a library" "$planted/checked.txt" &&
  grep -q "above docs/downloading.md's" "$planted/checked.txt" ||
  { cat "$planted/checked.txt" >&2; fail "the needs check failed without naming GLIBCXX_3.4.30, the tag and docs/downloading.md"; }
rm -f "$planted/release/$wheel"
cp "$rel/kestrova-$V-linux-x86_64.tar.gz" "$planted/release/"
sed 's/^\(| x86_64 | `lib\/libkestrova\.so\.4` | glibc \)[0-9.]* or later (GLIBC_[0-9.]*)/\12.12 or later (GLIBC_2.12)/' docs/downloading.md \
  >"$planted/downloading.md"
! cmp -s docs/downloading.md "$planted/downloading.md" || fail "could not lower docs/downloading.md's glibc of the x86_64 library"
if "$python" "$needs" check --doc "$planted/downloading.md" "$planted/release" 2>>"$planted/checked.txt"; then
  fail "the needs check passed a docs/downloading.md that promises glibc 2.12 for a library that needs more"
fi
grep -q 'libkestrova\.so\.[0-9.]* needs GLIBC_[0-9.]*, above docs/downloading\.md.s "glibc 2.12' "$planted/checked.txt" ||
  { cat "$planted/checked.txt" >&2; fail "the needs check failed without naming docs/downloading.md's glibc"; }
echo "a library that needs GLIBCXX_3.4.30 fails the check, and so does a page that promises glibc 2.12"
(cd "$rel" && ls -l | awk 'NR > 1 {printf "  %8d  %s\n", $5, $NF}')
# docs/downloading.md's download table names each file that is no archive of one
# platform among several (those it gives as "…" beside the first).
for f in "kestrova-$V.tar.gz" "kestrova-$V.cdx.json" SHA256SUMS SHA256SUMS.asc kestrova-release-key.gpg apt/ \
         "Kestrova.$V.nupkg" "kestrova-$npmV.tgz" "kestrova-$V-web.zip"; do
  grep -qF "| \`$f\` |" docs/downloading.md || fail "docs/downloading.md's download table has no row for $f"
done
