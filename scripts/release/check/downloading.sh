# SPDX-License-Identifier: MIT
# docs/downloading.md's commands, run in a folder of the downloads.
# Sourced by scripts/stages/90-release.sh, in its shell: the release is in
# $rel, its files unpacked in $unpacked (from libraries.sh on), and fail
# and step are the stage's.

# --- The download page's commands -------------------------------------------
# The shell-session blocks of docs/downloading.md, run as written by
# the doc examples' runner in a folder that holds the downloaded files
# alone (the blocks are not of the tree: the tree's own doc_examples test
# leaves them be).
step "docs/downloading.md: its commands, in a folder of the downloads"
downloads=$out/downloads
mkdir -p "$downloads"
cp -r "$rel"/* "$downloads/"
sed 's/^```shell-session$/```console/' docs/downloading.md >"$downloads/download-and-use.md"
grep -q '^```console$' "$downloads/download-and-use.md" || fail "docs/downloading.md has no shell-session examples"
# The folder is no git tree of its own: the runner copies it whole, and
# must not take this tree's repository, which may lie above it, for its.
HOME=$out/home GIT_CEILING_DIRECTORIES=$out bash tests/doc_examples/run_doc_examples.sh "$downloads" /usr/bin/env download-and-use.md ||
  fail "docs/downloading.md's commands do not work as written"
