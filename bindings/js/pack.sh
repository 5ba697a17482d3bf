#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the library in WebAssembly (out/js) and packs the npm package:
#
#   bash bindings/js/pack.sh OUT_DIR      writes OUT_DIR/kestrova-NPMVERSION.tgz, prints its path
#
# The package's version is the library's four parts in npm's form:
# MAJOR.MINOR.(PATCH*1000+BUILD), so 4.2.0.2 is 4.2.2 and 4.2.1.0 would be
# 4.2.1000 (docs/downloading.md, "JavaScript and TypeScript", says why). The same
# sources give the same bytes: npm pack writes fixed times and owners, and
# the wasm names no path of the machine.
set -euo pipefail
dest=${1:?usage: pack.sh OUT_DIR}
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)
cd "$(dirname "$0")/../.."
root=$PWD
export NODE_PATH=/usr/share/nodejs EM_NODE_JS=/usr/bin/node
build=${KESTROVA_JS_BUILD:-out/js}
case $build in /*) ;; *) build=$root/$build ;; esac
command -v npm >/dev/null ||
  { echo "pack.sh: npm is missing (Debian 12: apt-get install npm; Node.js's own nodejs package carries it)" >&2; exit 1; }
IFS=. read -r major minor patch buildno <<<"$(bash scripts/version.sh)"
[ "$buildno" -lt 1000 ] || { echo "pack.sh: a build number of 1000 or more has no npm form" >&2; exit 1; }
npm_version=$major.$minor.$((patch * 1000 + buildno))

map="-ffile-prefix-map=$root/=./ -ffile-prefix-map=$build/=./"
cmake -S bindings/js/build -B "$build" --toolchain /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS=$map" "-DCMAKE_CXX_FLAGS=$map" -Wno-dev >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log" >&2; exit 1; }
cmake --build "$build" -j"${JOBS:-4}" >"$build.build.log" 2>&1 || { cat "$build.build.log" >&2; exit 1; }

stage=$build/package
rm -rf "$stage"
mkdir -p "$stage"
cp bindings/js/src/kestrova.js bindings/js/src/node.js bindings/js/src/node.cjs bindings/js/src/browser.js bindings/js/src/kestrova.d.ts \
  bindings/js/README.md LICENSE "$stage/"
install -m 644 "$build/kestrova.wasm" "$stage/kestrova.wasm"
sed "s/\"version\": \"0.0.0\"/\"version\": \"$npm_version\"/" bindings/js/src/package.json >"$stage/package.json"
grep -q "\"version\": \"$npm_version\"" "$stage/package.json"
if grep -rlaF -e "$root" -e "$build" "$stage" >&2; then
  echo "pack.sh: the files above name the build's paths" >&2
  exit 1
fi
(cd "$stage" && npm pack --silent --pack-destination "$dest" >/dev/null)
echo "$dest/kestrova-$npm_version.tgz"
