#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The browser page as the release ships it: builds the wasm preset and
# writes the page's files into a folder, or into a ZIP whose files lie in
# one folder kestrova-VERSION-web/. The same sources give the same bytes.
#
#   bash scripts/release/web-zip.sh out/release/kestrova-VERSION-web.zip
#   bash scripts/release/web-zip.sh DIR        the files alone, as for KESTROVA_WEB_DIR
#
# Needs scripts/packages/web.txt (bash scripts/setup.sh web).
set -euo pipefail
dest=${1:?usage: web-zip.sh FILE.zip | DIR}
case $dest in /*) ;; *) dest=$PWD/$dest ;; esac
cd "$(dirname "$0")/../.."
version=$(bash scripts/version.sh)
# emscripten's own scripts need acorn from Debian's node modules, and
# Debian's node, whichever node comes first on PATH.
export NODE_PATH=/usr/share/nodejs EM_NODE_JS=/usr/bin/node
cmake --preset wasm >/dev/null
cmake --build --preset wasm -j"${JOBS:-4}" >/dev/null
case $dest in
  *.zip) python3 web/make_page.py --tool out/wasm/tools/kestrova.js --zip "$dest" \
           --prefix "kestrova-$version-web" ;;
  *) python3 web/make_page.py --tool out/wasm/tools/kestrova.js --out "$dest" ;;
esac
echo "$dest"
