#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/release/tree-files.py lists, in a tree without .git (the unpacked source
# archive), the files that git would track: a tree made here with
# .gitignore files of the kinds this project's have, read by the walk and by
# git itself. A pattern that the walk does not read stops it.
set -euo pipefail
list=$(cd "$(dirname "$0")/../../scripts/release" && pwd)/tree-files.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree
fail() {
  echo "tree_files_test: $*" >&2
  exit 1
}

# FILE...: made, empty (a name ending in / is a folder).
make_files() {
  local f
  for f in "$@"; do
    case "$f" in */) mkdir -p "$tree/$f" ;; *) mkdir -p "$(dirname "$tree/$f")" && : >"$tree/$f" ;; esac
  done
}
rm -rf "$tree"
make_files README.md src/a.cpp src/a.h src/a.cpp.swp build/x.o build-deb/y.o out/native/z \
  sub/build/kept.txt sub/out/kept.txt host host.c sub/host.c bin/tool sub/bin/tool.exe sub/binary.txt \
  bindings/python/build/lib.py bindings/python/kestrova.egg-info/PKG-INFO bindings/python/k/x.egg-info/keep \
  bindings/python/__pycache__/m.pyc bindings/python/m.py bindings/js/node_modules/p/index.js \
  bindings/js/dist/x.js bindings/js/src/dist/kept.js empty/ "with space/a b.txt"
printf '%s\n' '/build*/' '/out/' '*.swp' '# a comment' '' '/host' '/host.c' 'bin/' >"$tree/.gitignore"
printf '%s\n' '/build/' '/*.egg-info/' '__pycache__/' >"$tree/bindings/python/.gitignore"
printf '%s\n' 'node_modules/' '/dist/' >"$tree/bindings/js/.gitignore"
# A file named "bin" is no folder: "bin/" leaves it.
make_files sub/deeper/bin

expected=".gitignore
README.md
bindings/js/.gitignore
bindings/js/src/dist/kept.js
bindings/python/.gitignore
bindings/python/k/x.egg-info/keep
bindings/python/m.py
src/a.cpp
src/a.h
sub/binary.txt
sub/build/kept.txt
sub/deeper/bin
sub/host.c
sub/out/kept.txt
with space/a b.txt"
walked=$(/usr/bin/python3 "$list" --walk --tree "$tree" | tr '\0' '\n')
[ "$walked" = "$expected" ] || fail "the walk lists"$'\n'"$walked"$'\n'"not"$'\n'"$expected"
# Patterns select among them, "*" across folders as in a git pathspec.
[ "$(/usr/bin/python3 "$list" --tree "$tree" '*.cpp' '*.h' | tr '\0' ' ')" = "src/a.cpp src/a.h " ] ||
  fail "the patterns *.cpp *.h select $(/usr/bin/python3 "$list" --tree "$tree" '*.cpp' '*.h' | tr '\0' ' ')"

# git itself, where it is installed: what it would add is what the walk
# lists, and in a checkout the list is git's.
if command -v git >/dev/null; then
  git -C "$tree" init -q
  git -C "$tree" add -A
  tracked=$(git -C "$tree" ls-files)
  [ "$tracked" = "$expected" ] || fail "git tracks"$'\n'"$tracked"$'\n'"where the walk expects"$'\n'"$expected"
  git -C "$tree" rm -q --cached README.md
  [ "$(/usr/bin/python3 "$list" --tree "$tree" | tr '\0' '\n')" = "$(grep -vx README.md <<<"$expected")" ] ||
    fail "in a git checkout the list is not git's tracked files"
  rm -rf "$tree/.git"
fi

# A pattern the walk cannot read is an error, not a guess.
printf '%s\n' '!keep.o' >>"$tree/.gitignore"
if message=$(/usr/bin/python3 "$list" --walk --tree "$tree" 2>&1 >/dev/null); then
  fail "a '!' pattern was taken"
fi
grep -qF ".gitignore:9: '!keep.o'" <<<"$message" || fail "a '!' pattern gives: $message"
echo "tree_files_test: the walk lists what git would track"
