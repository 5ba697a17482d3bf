# SPDX-License-Identifier: MIT
# Every artefact unpacked once; nothing of the build machine inside; one native library a platform.
# Sourced by scripts/stages/90-release.sh, in its shell: the release is in
# $rel, its files unpacked in $unpacked (from libraries.sh on), and fail
# and step are the stage's.

# Every artefact unpacked once, for the checks below.
unpacked=$out/unpacked
mkdir -p "$unpacked"
for f in "$rel"/*.tar.gz; do
  # The source archive is the tree itself, which names out/release-build
  # in its scripts: it is unpacked apart, below.
  [ "$f" = "$rel/kestrova-$V.tar.gz" ] || tar -C "$unpacked" -xzf "$f"
done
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
nupkg=$unpacked/Kestrova.$V.nupkg
same linux-x86_64 "$unpacked/kestrova-$V-linux-x86_64/lib/$so" \
  "$unpacked/libkestrova${major}_$V-1_amd64.deb/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/$so" \
  "$unpacked/kestrova-$V-py3-none-$tag_x86_64.whl/kestrova/libkestrova.so.$major" \
  "$nupkg/runtimes/linux-x64/native/libkestrova.so"
same linux-aarch64 "$unpacked/kestrova-$V-linux-aarch64/lib/$so" \
  "$unpacked/libkestrova${major}_$V-1_arm64.deb/usr/lib/aarch64-linux-gnu/$so" \
  "$unpacked/kestrova-$V-py3-none-$tag_aarch64.whl/kestrova/libkestrova.so.$major" \
  "$nupkg/runtimes/linux-arm64/native/libkestrova.so"
same windows-x64 "$unpacked/kestrova-$V-windows-x64/bin/kestrova.dll" \
  "$unpacked/kestrova-$V-py3-none-win_amd64.whl/kestrova/kestrova.dll" \
  "$nupkg/runtimes/win-x64/native/kestrova.dll"
same windows-x86 "$unpacked/kestrova-$V-windows-x86/bin/kestrova.dll" \
  "$unpacked/kestrova-$V-py3-none-win32.whl/kestrova/kestrova.dll" \
  "$nupkg/runtimes/win-x86/native/kestrova.dll"
# The explanation library, likewise: the Debian package's in the tarball,
# the wheel and the NuGet package; on Windows the ZIP's in the wheel and
# the NuGet package.
explain_so=libkestrova_explain.so.1
explain_file=$(readlink "$unpacked/kestrova-$V-linux-x86_64/lib/$explain_so")
[ -n "$explain_file" ] || fail "the x86_64 tarball's lib/$explain_so is no link"
same linux-x86_64-explain "$unpacked/kestrova-$V-linux-x86_64/lib/$explain_file" \
  "$unpacked/libkestrova-explain1_$V-1_amd64.deb/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/$explain_file" \
  "$unpacked/kestrova-$V-py3-none-$tag_x86_64.whl/kestrova/$explain_so" \
  "$nupkg/runtimes/linux-x64/native/libkestrova_explain.so"
same linux-aarch64-explain "$unpacked/kestrova-$V-linux-aarch64/lib/$explain_file" \
  "$unpacked/libkestrova-explain1_$V-1_arm64.deb/usr/lib/aarch64-linux-gnu/$explain_file" \
  "$unpacked/kestrova-$V-py3-none-$tag_aarch64.whl/kestrova/$explain_so" \
  "$nupkg/runtimes/linux-arm64/native/libkestrova_explain.so"
same windows-x64-explain "$unpacked/kestrova-$V-windows-x64/bin/kestrova_explain.dll" \
  "$unpacked/kestrova-$V-py3-none-win_amd64.whl/kestrova/kestrova_explain.dll" \
  "$nupkg/runtimes/win-x64/native/kestrova_explain.dll"
same windows-x86-explain "$unpacked/kestrova-$V-windows-x86/bin/kestrova_explain.dll" \
  "$unpacked/kestrova-$V-py3-none-win32.whl/kestrova/kestrova_explain.dll" \
  "$nupkg/runtimes/win-x86/native/kestrova_explain.dll"
grep -q 'ARM aarch64' <<<"$(file -b "$nupkg/runtimes/linux-arm64/native/libkestrova_explain.so")" ||
  fail "the linux-arm64 explanation library is not a 64-bit ARM ELF file"
grep -q 'Intel 80386' <<<"$(file -b "$nupkg/runtimes/win-x86/native/kestrova_explain.dll")" ||
  fail "the win-x86 explanation library is not a 32-bit DLL"
grep -q 'ARM aarch64' <<<"$(file -b "$nupkg/runtimes/linux-arm64/native/libkestrova.so")" ||
  fail "the linux-arm64 library is not a 64-bit ARM ELF file"
grep -q 'Intel 80386' <<<"$(file -b "$nupkg/runtimes/win-x86/native/kestrova.dll")" ||
  fail "the win-x86 library is not a 32-bit DLL"
