#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The example runner itself: on a document whose last example shows the
# wrong output, it must fail and name that example's line, having passed
# the others (a file block, a "..." line) and run nothing else.
#   catches_drift.sh SOURCE_DIR KESTROVA
set -uo pipefail
here=$(dirname "$0")
out=$(bash "$here/run_doc_examples.sh" "$1" "$2" tests/doc_examples/drift.md 2>&1)
status=$?
echo "$out"
[ "$status" -ne 0 ] || { echo "the runner passed a drifted example"; exit 1; }
grep -qxF 'FAIL tests/doc_examples/drift.md:24: $ echo one' <<<"$out" ||
  { echo "the runner did not name the drifted example"; exit 1; }
# Had the sh block run, its exit would have ended the shell before "echo one".
grep -qF 'the output differs from what the document shows' <<<"$out" ||
  { echo "the drifted example was not run and compared"; exit 1; }
grep -qF 'doc examples: 2 of 3 commands' <<<"$out" ||
  { echo "the runner did not pass the other examples"; exit 1; }
