#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The npm package: the library in WebAssembly packed by npm pack
# (bindings/js/pack.sh), twice, to the same bytes; node's test runner
# against the native library (the differential test) on the staged
# package, and the explanations against the native tool; then, as its
# users have it, installed offline into a fresh
# folder outside the tree: a node -e import, the same tests against the
# installed copy, a TypeScript host compiled with tsc --strict (typescript
# from the registry at the version of its lock file), and a page that
# imports it in headless Chromium. A short benchmark run against the
# native library ends it; no time is judged.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
jobs=${JOBS:-4}
out=out/js-stage
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
V=$(bash scripts/version.sh)

echo "--- the package (bindings/js/pack.sh), packed twice"
tgz=$(JOBS=$jobs bash bindings/js/pack.sh "$out/first")
again=$(JOBS=$jobs bash bindings/js/pack.sh "$out/second")
cmp "$tgz" "$again" || { echo "js: two packs of the same sources differ"; exit 1; }
name=$(basename "$tgz")
unpacked=$(tar -xzOf "$tgz" | wc -c)
echo "js: $name $(stat -c %s "$tgz") bytes packed, $unpacked bytes of files unpacked"
listing=$(tar -tzf "$tgz" | sort | paste -sd' ')
[ "$listing" = "package/LICENSE package/README.md package/browser.js package/kestrova.d.ts package/kestrova.js package/kestrova.wasm package/node.cjs package/node.js package/package.json" ] ||
  { echo "js: the package holds $listing"; exit 1; }

echo "--- the native library and tool to compare with"
cmake -S . -B out/js-native -DCMAKE_BUILD_TYPE=Release -DKESTROVA_WERROR=ON -DKESTROVA_BUILD_TESTS=OFF \
  -DKESTROVA_BUILD_TOOLS=ON -DKESTROVA_BUILD_BENCH=OFF >"$out/native.log" 2>&1 &&
  cmake --build out/js-native -j"$jobs" --target kestrova kestrova_cli >>"$out/native.log" 2>&1 || { cat "$out/native.log"; exit 1; }
export KESTROVA_LIBRARY=$root/out/js-native/libkestrova.so.4 KESTROVA_TOOL=$root/out/js-native/tools/kestrova

echo "--- node --test, on the staged package"
KESTROVA_JS_PACKAGE=$root/out/js/package node --test bindings/js/tests/

echo "--- a fresh folder outside the tree: npm install offline, node -e"
fresh=$(mktemp -d /tmp/kestrova-js-XXXXXX)
trap 'rm -rf "$fresh"' EXIT
cp "$tgz" "$fresh/"
# An empty cache, offline, and a registry that cannot answer: the package
# installs from its file alone.
(cd "$fresh" && npm install --offline --no-audit --no-fund --cache "$fresh/npm-cache" \
   --registry http://127.0.0.1:9/ "./$name" >/dev/null)
host=$(cd "$fresh" && node --input-type=module -e 'import { serverParam } from "kestrova";
const p = serverParam("KD5063-1K0001XY");
console.log(`${p.name}: ${p.cameraNumber} camera(s), video at ${p.videoPath}`);')
[ "$host" = "QN81630001X: 1 camera(s), video at /cgi-bin/video.263" ] || { echo "js: node -e printed: $host"; exit 1; }
echo "js: $host"
[ "$(cd "$fresh" && node --input-type=module -e 'import { version } from "kestrova"; console.log(version().join("."))')" = "$V" ] ||
  { echo "js: the installed package's version() is not $V"; exit 1; }
KESTROVA_JS_PACKAGE=$fresh/node_modules/kestrova node --test bindings/js/tests/ >"$out/installed-tests.log" 2>&1 ||
  { cat "$out/installed-tests.log"; exit 1; }
grep -E '^# (pass|fail)' "$out/installed-tests.log" | paste -sd' ' | sed 's/^/js: the installed package: /'

echo "--- TypeScript: tsc --strict against the package's declarations"
ts=$fresh/typescript
cp -r bindings/js/tests/typescript "$ts"
(cd "$ts" && npm ci --no-audit --no-fund --cache "$fresh/npm-cache" >/dev/null &&
   npm install --no-save --offline --no-audit --no-fund --cache "$fresh/npm-cache" "$fresh/$name" >/dev/null &&
   npx --no-install tsc --version && npx --no-install tsc --strict -p . && node dist/consumer.js) >"$out/typescript.log" 2>&1 ||
  { cat "$out/typescript.log"; exit 1; }
cat "$out/typescript.log"
grep -qx "QN81630001X: 1 camera(s), video at /cgi-bin/video.263" "$out/typescript.log"

echo "--- the browser: headless Chromium, from file:// and from a local server"
/usr/bin/python3 bindings/js/tests/browser_test.py "$fresh" "$V"

echo "--- benchmark against the native library (a short run; no time is judged)"
cc -O2 -std=c99 -Wall -Wextra -Werror -Iinclude bindings/js/bench/native_bench.c -Lout/js-native -lkestrova \
  -Wl,-rpath,"$root/out/js-native" -o "$out/native_bench"
KESTROVA_JS_PACKAGE=$fresh/node_modules/kestrova node bindings/js/bench/bench.js "$out/native_bench" 0.1
