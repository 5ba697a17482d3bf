# SPDX-License-Identifier: MIT
# The files of out/release, and the wheels' tags from their libraries.
# Sourced by scripts/stages/90-release.sh, in its shell: the release is in
# $rel, its files unpacked in $unpacked (from libraries.sh on), and fail
# and step are the stage's.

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
SHA256SUMS.asc
kestrova-$V.tar.gz
kestrova-$V.cdx.json
kestrova-$V-linux-aarch64-debug.tar.gz
kestrova-$V-linux-x86_64-debug.tar.gz
kestrova-$V-windows-x64-debug.zip
kestrova-$V-windows-x86-debug.zip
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
libkestrova${major}_$V-1_amd64.deb
libkestrova-explain1_$V-1_amd64.deb
kestrova-tools_$V-1_arm64.deb
libkestrova-dev_$V-1_arm64.deb
libkestrova${major}_$V-1_arm64.deb
libkestrova-explain1_$V-1_arm64.deb
kestrova-release-key.gpg
apt"
[ "$from_git" = 1 ] || expected=$(grep -vxF "kestrova-$V.tar.gz" <<<"$expected")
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
