# SPDX-License-Identifier: MIT
# The Linux tarballs: unpacked, moved, used.
# Sourced by scripts/stages/90-release.sh, in its shell: the release is in
# $rel, its files unpacked in $unpacked (from libraries.sh on), and fail
# and step are the stage's.

# --- The tarballs ---------------------------------------------------------
for platform in linux-x86_64 linux-aarch64; do
  top=kestrova-$V-$platform
  step "tarball $top.tar.gz: unpacked, moved, used"
  t=$out/tarball-$platform
  unpack "$rel/$top.tar.gz" "$top" "$t/unpacked-here"
  # Moved whole, somewhere else, after unpacking.
  mv "$t/unpacked-here/$top" "$t/moved"
  prefix=$t/moved
  for f in bin/kestrova "lib/$so" "lib/libkestrova.so.$major" lib/libkestrova.so include/kestrova.h \
           lib/cmake/kestrova/kestrovaConfig.cmake lib/cmake/kestrova/kestrovaConfigVersion.cmake \
           lib/pkgconfig/kestrova.pc share/man/man1/kestrova.1.gz LICENSE REQUIREMENTS \
           share/doc/kestrova/system-information.md share/doc/kestrova/models.md \
           "lib/$explain_file" "lib/$explain_so" lib/libkestrova_explain.so include/kestrova_explain.h \
           lib/pkgconfig/kestrova-explain.pc; do
    [ -e "$prefix/$f" ] || fail "$top lacks $f"
  done
  cmp -s "$prefix/share/doc/kestrova/models.md" docs/models.md || fail "$top: share/doc/kestrova/models.md is not docs/models.md"
  # REQUIREMENTS names what each binary needs, as its version needs say
  # (held to them and to docs/downloading.md's table above), with the glibc first.
  for f in "lib/$so" "lib/$explain_file" bin/kestrova; do
    needed=$(objdump -T "$prefix/$f" | grep -o 'GLIBC_2\.[0-9]*' | sed 's/GLIBC_//' | sort -t. -k2n | tail -1)
    grep -Eq "^  $f +glibc $needed or later \(GLIBC_$needed\)" "$prefix/REQUIREMENTS" ||
      fail "$top: REQUIREMENTS does not say that $f needs glibc $needed:"$'\n'"$(cat "$prefix/REQUIREMENTS")"
  done
  sed -n '2,$p' "$prefix/REQUIREMENTS"
  [ "$(readlink "$prefix/lib/libkestrova.so.$major")" = "$so" ] || fail "$top: libkestrova.so.$major is not a link to $so"
  [ "$(readlink "$prefix/lib/libkestrova.so")" = "libkestrova.so.$major" ] || fail "$top: libkestrova.so is not a link"
  [ "$(readlink "$prefix/lib/$explain_so")" = "$explain_file" ] || fail "$top: $explain_so is not a link to $explain_file"
  [ "$(readlink "$prefix/lib/libkestrova_explain.so")" = "$explain_so" ] ||
    fail "$top: libkestrova_explain.so is not a link to $explain_so"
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
  # The explanation library's C host, through kestrova-explain.pc.
  [ "$(pkg-config --modversion kestrova-explain)" = "$V" ] || fail "$top: kestrova-explain.pc has the wrong version"
  # shellcheck disable=SC2046 # pkg-config's flags, one word each
  "$cc" -std=c99 -Wall -Wextra -Wpedantic -pedantic-errors -Werror $(pkg-config --cflags kestrova-explain) \
    -o "$t/explain-host-pc" tests/explain/c_host_test.c $(pkg-config --libs kestrova-explain) ||
    fail "$top: the kestrova-explain.pc host does not build"
  if [ "$platform" = linux-x86_64 ]; then
    LD_LIBRARY_PATH=$prefix/lib "$t/explain-host-pc" >"$t/explain-host-pc.txt"
  else
    "${run[@]}" -E LD_LIBRARY_PATH="$prefix/lib" "$t/explain-host-pc" >"$t/explain-host-pc.txt"
  fi || { cat "$t/explain-host-pc.txt" >&2; fail "$top: the kestrova-explain.pc host fails"; }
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
    explain_cmake=(-DCMAKE_PREFIX_PATH="$prefix")
  else
    cmake -S tests/consumer -B "$t/consumer-cmake" \
      --toolchain "$root/cmake/toolchains/aarch64-linux-gnu.cmake" \
      -Dkestrova_DIR="$prefix/lib/cmake/kestrova" >"$t/consumer-cmake.log" 2>&1 &&
      cmake --build "$t/consumer-cmake" >>"$t/consumer-cmake.log" 2>&1 ||
      { cat "$t/consumer-cmake.log" >&2; fail "$top: the cross-built find_package consumer does not build"; }
    "${run[@]}" "$t/consumer-cmake/consumer" >/dev/null
    explain_cmake=(--toolchain "$root/cmake/toolchains/aarch64-linux-gnu.cmake" -Dkestrova_DIR="$prefix/lib/cmake/kestrova")
    # A build for this machine refuses the foreign package at find_package,
    # naming its processor, rather than taking it and failing at link.
    if cmake -S tests/consumer -B "$t/consumer-foreign" -DCMAKE_PREFIX_PATH="$prefix" \
      >"$t/consumer-foreign.log" 2>&1; then
      fail "$top: a configure for $(uname -m) takes the aarch64 CMake package"
    fi
    grep -qF "version: $V (aarch64)" "$t/consumer-foreign.log" ||
      { cat "$t/consumer-foreign.log" >&2; fail "$top: the refused CMake package is not named as aarch64's"; }
  fi
  # The explanation library's C host through find_package and
  # kestrova::explain, which finds the library by its run path.
  cmake -S tests/explain/consumer -B "$t/explain-cmake" "${explain_cmake[@]}" >"$t/explain-cmake.log" 2>&1 &&
    cmake --build "$t/explain-cmake" >>"$t/explain-cmake.log" 2>&1 ||
    { cat "$t/explain-cmake.log" >&2; fail "$top: the kestrova::explain host does not build"; }
  "${run[@]}" "$t/explain-cmake/explain_consumer" >"$t/explain-cmake.txt" ||
    { cat "$t/explain-cmake.txt" >&2; fail "$top: the kestrova::explain host fails"; }
  echo "$top: the explanation library's C host through kestrova-explain.pc and kestrova::explain: $(tail -1 "$t/explain-cmake.txt")"
  mv "$t/moved" "$t/moved-again"
  [ "$("${run[@]}" "$t/moved-again/bin/kestrova" --version)" = "kestrova $V" ] ||
    fail "$top: bin/kestrova does not run after a second move"
done
