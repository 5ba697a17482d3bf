#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the shell examples of the documents in a scratch copy of the tree and
# compares the output that each one shows, so that the documents cannot
# drift from what the commands do.
#
#   run_doc_examples.sh [--update] SOURCE_DIR KESTROVA DOC...
#
# With --update, an example whose output differs has the output it shows
# replaced, in SOURCE_DIR's document, by what the command printed; an
# example with a "..." line is left for a person to mend.
#
# What a document marks, and nothing else, is run:
#
#   ```console      a block of examples. A line "$ COMMAND" is a command;
#   $ COMMAND       the lines after it, up to the next "$ " line or the end
#   output          of the block, are the output it shows (standard output
#   ...             and standard error together). A line "..." stands for
#   ```             any number of lines. Every command must exit with 0.
#
#   <!-- file: PATH -->   directly before a fenced block: the block's text is
#   ```c                  written to PATH (relative to the tree) at that
#   ...                   point, so later commands can use it.
#   ```
#
# Blocks of any other kind (```sh, ```text, ...) are shown, never run. The
# commands of one document run in order in one shell, from the top of the
# tree, with KESTROVA's directory first on PATH, so that "kestrova" is the
# tool under test. The scratch copy is a clone of the tree's commit with the
# working tree's changes laid over it, so files keep their committed modes.
set -uo pipefail
update=0
if [ "${1:-}" = "--update" ]; then
  update=1
  shift
fi
src=$(cd "$1" && pwd)
tool=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/tree

if git -C "$src" rev-parse --verify -q HEAD >/dev/null 2>&1; then
  git clone -q --no-hardlinks "$src" "$tree" || exit 1
  git -C "$tree" checkout -q --detach "$(git -C "$src" rev-parse HEAD)" || exit 1
  # What is changed or new in the working tree, laid over the clone; an
  # existing file keeps its committed mode.
  (cd "$src" && git ls-files -z --modified --others --exclude-standard) |
    while IFS= read -r -d '' f; do
      if [ -f "$src/$f" ]; then
        mkdir -p "$tree/$(dirname "$f")"
        cat "$src/$f" >"$tree/$f"
      fi
    done
  (cd "$src" && git ls-files -z --deleted) |
    while IFS= read -r -d '' f; do rm -f "$tree/$f"; done
else
  mkdir -p "$tree"
  tar -C "$src" --exclude='./build*' --exclude=./out -cf - . | tar -C "$tree" -xf -
fi

# extract DOC DIR: the document's steps, one a line ("file ID PATH" or
# "cmd ID LINE"), with each command in DIR/cmd.ID, its shown output in
# DIR/expected.ID and each file's text in DIR/file.ID.
extract() {
  awk -v dir="$2" '
    function flush() { if (out != "") close(out); out = "" }
    /^<!-- file: [^ ]+ -->$/ && !fenced {
      pending = $3
      next
    }
    # A comment of several lines is no part of the examples, whatever it
    # holds.
    commented {
      if (index($0, "-->")) commented = 0
      next
    }
    !fenced && index($0, "<!--") && !index($0, "-->") {
      commented = 1
      pending = ""
      next
    }
    /^```/ {
      if (!fenced) {
        fenced = 1
        kind = substr($0, 4)
        if (pending != "") {
          ++id
          out = dir "/file." id
          printf "" > out
          print "file", id, pending
          kind = "file"
        }
        pending = ""
        next
      }
      fenced = 0
      flush()
      next
    }
    { if (!fenced) pending = "" }
    fenced && kind == "file" { print > out; next }
    fenced && kind == "console" {
      if (substr($0, 1, 2) == "$ ") {
        flush()
        ++id
        print substr($0, 3) > (dir "/cmd." id)
        close(dir "/cmd." id)
        out = dir "/expected." id
        printf "" > out
        print "cmd", id, FNR
        next
      }
      if (out != "") print > out
    }
  ' "$1"
}

# shows EXPECTED ACTUAL: whether ACTUAL is what EXPECTED shows, a "..." line
# matching any run of lines; trailing empty lines do not count.
shows() {
  awk '
    FILENAME == ARGV[1] { e[++ne] = $0; next }
    { a[++na] = $0 }
    function m(i, j,    k) {
      while (i <= ne && e[i] != "...") {
        if (j > na || e[i] != a[j]) return 0
        ++i
        ++j
      }
      if (i > ne) return j > na
      for (k = j; k <= na + 1; ++k) if (m(i + 1, k)) return 1
      return 0
    }
    END {
      while (ne > 0 && e[ne] == "") --ne
      while (na > 0 && a[na] == "") --na
      exit m(1, 1) ? 0 : 1
    }
  ' "$1" "$2"
}

failures=0
total=0
updated=0
for doc in "$@"; do
  dir=$work/$(echo "$doc" | tr '/' '_')
  mkdir -p "$dir"
  extract "$tree/$doc" "$dir" >"$dir/steps" || exit 1
  # One script of the document's steps, run by one shell.
  {
    echo 'cd "$KESTROVA_DOC_TREE" || exit 1'
    while read -r kind id rest; do
      case $kind in
        file)
          printf 'mkdir -p "$(dirname %q)" && cp %q %q\n' "$rest" "$dir/file.$id" "$rest"
          ;;
        cmd)
          printf '{\n%s\n} >%q 2>&1 </dev/null\necho $? >%q\n' "$(cat "$dir/cmd.$id")" \
            "$dir/actual.$id" "$dir/status.$id"
          ;;
      esac
    done <"$dir/steps"
  } >"$dir/run.sh"
  # The documents' builds take 4 jobs, fewer when JOBS says so; ctest
  # reserves 4 for this test.
  build_jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-4}
  [ "${JOBS:-$build_jobs}" -lt "$build_jobs" ] && build_jobs=$JOBS
  KESTROVA_DOC_TREE=$tree PATH="$(dirname "$tool"):$PATH" \
    CMAKE_BUILD_PARALLEL_LEVEL=$build_jobs bash "$dir/run.sh"

  while read -r kind id rest; do
    [ "$kind" = cmd ] || continue
    total=$((total + 1))
    where="$doc:$rest: \$ $(cat "$dir/cmd.$id")"
    if [ ! -f "$dir/status.$id" ]; then
      echo "FAIL $where"
      echo "  not run: an earlier command ended the shell"
      failures=$((failures + 1))
      continue
    fi
    status=$(cat "$dir/status.$id")
    if [ "$status" -ne 0 ]; then
      echo "FAIL $where"
      echo "  exit status $status; its output:"
      sed 's/^/    /' "$dir/actual.$id"
      failures=$((failures + 1))
    elif ! shows "$dir/expected.$id" "$dir/actual.$id"; then
      if [ "$update" -eq 1 ] && ! grep -qx '\.\.\.' "$dir/expected.$id"; then
        # The shown lines follow the command's line; later examples are
        # mended first, so the line numbers still hold.
        echo "$rest $(wc -l <"$dir/expected.$id") $dir/actual.$id" >>"$dir/mend"
        echo "updated $where"
        updated=$((updated + 1))
        continue
      fi
      echo "FAIL $where"
      echo "  the output differs from what the document shows:"
      diff -u --label shown --label actual "$dir/expected.$id" "$dir/actual.$id" | sed 's/^/    /'
      failures=$((failures + 1))
    fi
  done <"$dir/steps"

  if [ -f "$dir/mend" ]; then
    sort -k1,1nr "$dir/mend" | while read -r line count actual; do
      # The new output without its trailing empty lines, as shows() reads it.
      awk '{ l[++n] = $0 } END { while (n > 0 && l[n] == "") --n; for (i = 1; i <= n; ++i) print l[i] }' \
        "$actual" >"$actual.trimmed"
      awk -v at="$line" -v count="$count" -v with="$actual.trimmed" '
        FNR == at { print; while ((getline l < with) > 0) print l; skip = count; next }
        skip > 0 { --skip; next }
        { print }' "$src/$doc" >"$dir/mended" && cat "$dir/mended" >"$src/$doc"
    done
  fi
done

if [ "$total" -eq 0 ]; then
  echo "doc examples: no \`\`\`console examples found in $*"
  exit 1
fi
echo "doc examples: $((total - failures - updated)) of $total commands show what they print," \
  "$updated updated ($*)"
[ "$failures" -eq 0 ]
