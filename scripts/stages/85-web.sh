#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The browser page: the tool built to WebAssembly (preset wasm), driven in
# headless Chromium from file:// and from a local web server, and compared
# with the native tool on the same bytes (web/tests/page_test.py). The
# screenshots and the page's speed figures are left in out/web/. The ZIP of
# the release is written twice, must come out the same, and its page is
# tried again from the unpacked folder.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${JOBS:-4}
export NODE_PATH=/usr/share/nodejs EM_NODE_JS=/usr/bin/node
artefacts=out/web
rm -rf "$artefacts"
mkdir -p "$artefacts"

echo "--- the page (preset wasm)"
cmake --preset wasm >"$artefacts/wasm-configure.log" 2>&1 || { cat "$artefacts/wasm-configure.log"; exit 1; }
cmake --build --preset wasm -j"$jobs" >"$artefacts/wasm-build.log" 2>&1 || { cat "$artefacts/wasm-build.log"; exit 1; }

echo "--- the native tool to compare with"
cmake --preset native >"$artefacts/native-configure.log" 2>&1 || { cat "$artefacts/native-configure.log"; exit 1; }
cmake --build out/native --target kestrova_cli -j"$jobs" >"$artefacts/native-build.log" 2>&1 ||
  { cat "$artefacts/native-build.log"; exit 1; }

echo "--- the page in Chromium"
/usr/bin/python3 web/tests/page_test.py --page out/wasm/page --kestrova out/native/tools/kestrova \
  --artefacts "$artefacts" --measure

echo "--- the release ZIP"
version=$(bash scripts/version.sh)
zip=$artefacts/kestrova-$version-web.zip
bash scripts/release/web-zip.sh "$zip" >/dev/null
first=$(sha256sum <"$zip")
bash scripts/release/web-zip.sh "$zip" >/dev/null
[ "$(sha256sum <"$zip")" = "$first" ] || { echo "web: the ZIP differs from one writing to the next"; exit 1; }
unpacked=$artefacts/unpacked
rm -rf "$unpacked"
mkdir -p "$unpacked"
/usr/bin/python3 -m zipfile -e "$zip" "$unpacked"
/usr/bin/python3 web/tests/page_test.py --page "$unpacked/kestrova-$version-web" \
  --kestrova out/native/tools/kestrova --artefacts "$artefacts/unpacked-run" --quick
echo "web: $(basename "$zip") $(wc -c <"$zip") bytes"
