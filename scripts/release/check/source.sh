# SPDX-License-Identifier: MIT
# The source archive: its files, built with docs/building.md's commands, and taken in by FetchContent.
# Sourced by scripts/stages/90-release.sh, in its shell: the release is in
# $rel, its files unpacked in $unpacked (from libraries.sh on), and fail
# and step are the stage's.

# Without git the tree is the unpacked archive, and its copy lies there.
source_tree=$out/source/kestrova-$V
if [ "$from_git" = 1 ]; then
  step "source archive: kestrova-$V.tar.gz"
  mkdir -p "$out/source"
  # With the archive's own modes (git archive writes group-writable files),
  # whoever unpacks it: what is built from it must not take them up.
  tar -C "$out/source" --same-permissions -xzf "$rel/kestrova-$V.tar.gz"
  [ "$(git -C "$first" ls-files | sort)" = "$(cd "$source_tree" && find . -type f -o -type l | sed 's|^\./||' | sort)" ] ||
    fail "the source archive does not hold exactly the commit's tracked files"
  [ ! -e "$source_tree/.git" ] || fail "the source archive holds .git"
  [ "$(tail -n 1 "$source_tree/scripts/release/source-date")" = "$commit_time" ] ||
    fail "the source archive's scripts/release/source-date does not hold the commit's time"
fi
# Unpacked where no git repository lies above it, it builds and passes its
# native tests with docs/building.md's commands (its "Building" block, the jobs
# capped at JOBS).
step "source archive: docs/building.md's build commands in the unpacked tree"
awk '/^## Building$/ { on = 1; next } on && /^```sh$/ { block = 1; next } block && /^```$/ { exit } block' \
  "$source_tree/docs/building.md" | sed "s/ -j\$/ -j$JOBS/; s/^ctest .*/& -j$JOBS/" >"$out/source-build.sh"
grep -q '^ctest ' "$out/source-build.sh" || fail "docs/building.md's \"Building\" section has no ctest command"
sed 's/^/  /' "$out/source-build.sh"
(cd "$source_tree" && GIT_CEILING_DIRECTORIES=$out/source bash -e "$out/source-build.sh") >"$out/source-build.log" 2>&1 ||
  { tail -40 "$out/source-build.log" >&2; fail "the source archive does not build and pass its tests"; }
grep -E '^[0-9]+% tests passed' "$out/source-build.log"
# Without git, the checks that read every file of the tree (the native
# stage's format check, the licence lines) list the commit's files, even
# with the build's folders in the tree.
step "source archive: the tree's files without git"
listed=$(cd "$source_tree" && GIT_CEILING_DIRECTORIES=$out/source /usr/bin/python3 scripts/release/tree-files.py | tr '\0' '\n') ||
  fail "scripts/release/tree-files.py fails in the unpacked source archive"
[ "$listed" = "$(tree_files)" ] ||
  fail "in the unpacked source archive scripts/release/tree-files.py lists other files than the commit's:"$'\n'"$(diff <(echo "$listed") <(tree_files) | head -20)"
grep -Eq 'Test +#[0-9]+: licence_lines \.+ +Passed' "$out/source-build.log" ||
  fail "the source archive's tests did not run licence_lines"
echo "scripts/release/tree-files.py: the commit's $(wc -l <<<"$listed") files; licence_lines passed"

# A host takes the archive in with FetchContent, from its file and checksum
# (tests/consumer): the library alone, built and run.
if [ "$from_git" = 1 ]; then
  step "source archive: a host's FetchContent of kestrova-$V.tar.gz"
  cmake -S tests/consumer -B "$out/fetchcontent" -DKESTROVA_CONSUMER_WAY=fetchcontent \
    -DKESTROVA_ARCHIVE="$rel/kestrova-$V.tar.gz" >"$out/fetchcontent.log" 2>&1 &&
    cmake --build "$out/fetchcontent" -j"$JOBS" >>"$out/fetchcontent.log" 2>&1 ||
    { tail -40 "$out/fetchcontent.log" >&2; fail "a host's FetchContent of the source archive does not build"; }
  "$out/fetchcontent/consumer" >/dev/null || fail "the FetchContent host's program fails"
fi
