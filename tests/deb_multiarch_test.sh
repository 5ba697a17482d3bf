#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Multi-Arch repack of a Debian package (cmake/KestrovaDebMultiArch.cmake)
# as cpack runs it after writing the packages: the field is added after
# Architecture, the control files get their modes, and the package's bytes
# depend on the package alone, not on the umask of whoever runs cpack.
#
#   deb_multiarch_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
src=$1
work=$2
fail() {
  echo "deb multiarch: $*" >&2
  exit 1
}
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)

# A small package as cpack writes one: a library folder, a document, a
# maintainer script, every mode and time set, and, as CPack's, a data
# archive that holds no entry of its root folder (./usr/ comes first).
tree=$work/tree
mkdir -p "$tree/DEBIAN" "$tree/usr/lib/x86_64-linux-gnu" "$tree/usr/share/doc/probe"
printf '%s\n' "Package: probe" "Version: 1" "Architecture: amd64" "Maintainer: Probe <probe@example.org>" \
  "Description: a package for the Multi-Arch repack" >"$tree/DEBIAN/control"
printf '#!/bin/sh\nset -e\n' >"$tree/DEBIAN/postinst"
echo library >"$tree/usr/lib/x86_64-linux-gnu/libprobe.so.1"
echo document >"$tree/usr/share/doc/probe/README"
chmod 0755 "$tree" "$tree/DEBIAN" "$tree/DEBIAN/postinst" $(find "$tree/usr" -type d)
chmod 0644 "$tree/DEBIAN/control" $(find "$tree/usr" -type f)
find "$tree" -exec touch -h -d @1700000000 {} +
mkdir "$work/members"
echo 2.0 >"$work/members/debian-binary"
tar --owner=0 --group=0 --numeric-owner -C "$tree/DEBIAN" -czf "$work/members/control.tar.gz" ./control ./postinst
tar --owner=0 --group=0 --numeric-owner -C "$tree" -czf "$work/members/data.tar.gz" ./usr
(cd "$work/members" && ar rcD "$work/probe_1_amd64.deb" debian-binary control.tar.gz data.tar.gz)
# Listed whole before it is searched: grep -q would stop reading at its
# first match, and under pipefail the writer's broken pipe would fail it.
listing=$(dpkg-deb --fsys-tarfile "$work/probe_1_amd64.deb" | tar -tf -) || fail "the probe package does not read"
grep -qvx '\./' <<<"$listing" || fail "the probe package lists no file"

# cpack runs its post-build scripts with the policies of CMake 3.25 on.
printf 'cmake_policy(VERSION 3.25)\ninclude("%s/cmake/KestrovaDebMultiArch.cmake")\n' "$src" >"$work/repack.cmake"
for mask in 0022 0002 0077; do
  mkdir -p "$work/$mask"
  cp "$work/probe_1_amd64.deb" "$work/$mask/"
  (umask "$mask" && SOURCE_DATE_EPOCH=1700000000 cmake -DCPACK_GENERATOR=DEB -DCPACK_KESTROVA_MULTIARCH_SAME=probe \
    "-DCPACK_PACKAGE_FILES=$work/$mask/probe_1_amd64.deb" -P "$work/repack.cmake") >"$work/$mask.log" 2>&1 ||
    { cat "$work/$mask.log" >&2; fail "the repack under umask $mask failed"; }
  deb=$work/$mask/probe_1_amd64.deb
  [ "$(dpkg-deb -f "$deb" Multi-Arch)" = same ] || fail "umask $mask: no Multi-Arch: same"
  [ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "umask $mask: the Architecture field was lost"
  data_root=$(dpkg-deb --fsys-tarfile "$deb" | tar -tvf - | awk '$NF == "./" {print $1}')
  [ "$data_root" = drwxr-xr-x ] || fail "umask $mask: the package's root folder is $data_root"
  control_modes=$(dpkg-deb --ctrl-tarfile "$deb" | tar -tvf - | awk '{print $1, $NF}' | sort | paste -sd' ')
  [ "$control_modes" = "-rw-r--r-- ./control -rwxr-xr-x ./postinst drwxr-xr-x ./" ] ||
    fail "umask $mask: the control files are $control_modes"
  [ ! -e "$work/$mask/multiarch-probe" ] || fail "umask $mask: the repack left its folder"
done
for mask in 0002 0077; do
  cmp -s "$work/0022/probe_1_amd64.deb" "$work/$mask/probe_1_amd64.deb" ||
    fail "the package repacked under umask $mask differs from the one under 0022"
done
echo "Multi-Arch: same, the same bytes under umask 0022, 0002 and 0077"
