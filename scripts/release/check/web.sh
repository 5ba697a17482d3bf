# SPDX-License-Identifier: MIT
# The browser page: the ZIP's files, and the same in the tools package.
# Sourced by scripts/stages/90-release.sh, in its shell: the release is in
# $rel, its files unpacked in $unpacked (from libraries.sh on), and fail
# and step are the stage's.

# The tools package carries the browser page, the same files as the ZIP's.
step "the browser page: the ZIP's files, and the same in the tools package"
webzip=$out/web-zip
mkdir -p "$webzip"
unzip -q "$rel/kestrova-$V-web.zip" -d "$webzip"
[ -f "$webzip/kestrova-$V-web/index.html" ] || fail "kestrova-$V-web.zip holds no kestrova-$V-web/index.html"
cmp -s "$webzip/kestrova-$V-web/LICENSE" LICENSE || fail "the web ZIP does not carry the LICENSE"
diff -r -x LICENSE "$webzip/kestrova-$V-web" "$debroot/usr/share/kestrova/web" ||
  fail "the tools package's share/kestrova/web is not the web ZIP's page"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
[ "$(LD_LIBRARY_PATH=$debroot/usr/lib/$multiarch "$debroot/usr/bin/kestrova" --version)" = "kestrova $V" ] ||
  fail "the packaged tool does not run against the packaged library"
