# SPDX-License-Identifier: MIT
# The npm package.
# Sourced by scripts/stages/90-release.sh, in its shell: the release is in
# $rel, its files unpacked in $unpacked (from libraries.sh on), and fail
# and step are the stage's.

# --- The npm package ----------------------------------------------------------
step "npm package: its files and package.json (docs/downloading.md's commands install and run it)"
pkg=$unpacked/kestrova-$npmV.tgz/package
[ "$(cd "$pkg" && find . -type f | sed 's|^\./||' | sort | paste -sd' ')" = \
  "LICENSE README.md browser.js kestrova.d.ts kestrova.js kestrova.wasm node.cjs node.js package.json" ] ||
  fail "kestrova-$npmV.tgz holds $(cd "$pkg" && find . -type f | sort | paste -sd' ')"
node -e '
const p = require(process.argv[1]);
if (p.name !== "kestrova" || p.version !== process.argv[2] || p.type !== "module") throw new Error(JSON.stringify(p));
if (p.dependencies || p.optionalDependencies || p.peerDependencies) throw new Error("the package has dependencies");
if (!p.engines || !p.engines.node) throw new Error("the package names no Node.js versions");' "$pkg/package.json" "$npmV" ||
  fail "kestrova-$npmV.tgz: package.json is not kestrova $npmV without dependencies"
echo "kestrova-$npmV.tgz: $(stat -c %s "$rel/kestrova-$npmV.tgz") bytes packed, $(cat "$pkg"/* | wc -c) bytes unpacked"
