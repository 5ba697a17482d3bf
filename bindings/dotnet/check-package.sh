#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What a Kestrova package must hold, as dotnet pack writes it:
#
#   check-package.sh Kestrova.V.nupkg [NATIVE_FOLDER]
#
# its files and nothing else, the nuspec's id, version, licence, authors and
# README, each target's XML documentation, and, given NATIVE_FOLDER (laid
# out as RID/FILE), the same native libraries of each runtime (the library
# and the explanation library).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
nupkg=$1
native=${2:-}
V=$(bash "$here/../../scripts/version.sh")
fail() {
  echo "check-package: $*" >&2
  exit 1
}
want="Kestrova.nuspec
README.md
[Content_Types].xml
_rels/.rels
build/net462/Kestrova.targets
buildTransitive/net462/Kestrova.targets
lib/net462/Kestrova.Net.dll
lib/net462/Kestrova.Net.xml
lib/net8.0/Kestrova.Net.dll
lib/net8.0/Kestrova.Net.xml
lib/netstandard2.0/Kestrova.Net.dll
lib/netstandard2.0/Kestrova.Net.xml
runtimes/linux-arm64/native/libkestrova.so
runtimes/linux-arm64/native/libkestrova_explain.so
runtimes/linux-x64/native/libkestrova.so
runtimes/linux-x64/native/libkestrova_explain.so
runtimes/win-x64/native/kestrova.dll
runtimes/win-x64/native/kestrova_explain.dll
runtimes/win-x86/native/kestrova.dll
runtimes/win-x86/native/kestrova_explain.dll"
listing=$(unzip -Z1 "$nupkg" | grep -v '^package/services/metadata/core-properties/[^/]*\.psmdcp$' | LC_ALL=C sort)
[ "$listing" = "$(LC_ALL=C sort <<<"$want")" ] || fail "$(basename "$nupkg") holds"$'\n'"$listing"
unzip -Z1 "$nupkg" | grep -q '^package/services/metadata/core-properties/[^/]*\.psmdcp$' || fail "no .psmdcp part"
unzip -p "$nupkg" README.md | cmp -s - "$here/README.md" || fail "the package's README.md is not bindings/dotnet/README.md"
# The same targets for PackageReference (buildTransitive/) and packages.config (build/).
for dir in build buildTransitive; do
  unzip -p "$nupkg" "$dir/net462/Kestrova.targets" | cmp -s - "$here/src/buildTransitive/net462/Kestrova.targets" ||
    fail "the package's $dir/net462/Kestrova.targets is not the tree's"
done
unzip -p "$nupkg" Kestrova.nuspec | /usr/bin/python3 -c '
import sys
import xml.etree.ElementTree as ET
version = sys.argv[1]
root = ET.fromstring(sys.stdin.buffer.read())
ns = root.tag[: root.tag.index("}") + 1]
meta = root.find(ns + "metadata")
text = lambda tag: meta.find(ns + tag).text
assert text("id") == "Kestrova" and text("version") == version, (text("id"), text("version"))
assert text("authors") == "The kestrova authors", text("authors")
lic = meta.find(ns + "license")
assert lic.get("type") == "expression" and lic.text == "MIT", lic.attrib
assert text("readme") == "README.md", text("readme")
assert text("description").strip()
groups = {g.get("targetFramework") for g in meta.find(ns + "dependencies")}
assert groups == {".NETStandard2.0", ".NETFramework4.6.2", "net8.0"}, groups
print("nuspec: Kestrova", version, "MIT, README.md, targets", ", ".join(sorted(groups)))
' "$V"
for tfm in netstandard2.0 net462 net8.0; do
  unzip -p "$nupkg" "lib/$tfm/Kestrova.Net.xml" | grep -q '<member name="M:Kestrova.KestrovaLibrary.TryGetParamForServer' ||
    fail "lib/$tfm/Kestrova.Net.xml documents no TryGetParamForServer"
done
if [ -n "$native" ]; then
  for file in win-x64/kestrova.dll win-x86/kestrova.dll linux-x64/libkestrova.so linux-arm64/libkestrova.so \
              win-x64/kestrova_explain.dll win-x86/kestrova_explain.dll linux-x64/libkestrova_explain.so \
              linux-arm64/libkestrova_explain.so; do
    unzip -p "$nupkg" "runtimes/${file%%/*}/native/${file#*/}" | cmp -s - "$native/$file" ||
      fail "runtimes/${file%%/*}/native/${file#*/} is not $native/$file"
  done
  echo "native: the eight libraries as built"
fi
