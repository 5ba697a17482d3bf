# SPDX-License-Identifier: MIT
# The same bytes from another clone and from the source archive; a changed tree refused.
# Sourced by scripts/stages/90-release.sh, in its shell: the release is in
# $rel, its files unpacked in $unpacked (from libraries.sh on), and fail
# and step are the stage's.

# --- Reproducible -------------------------------------------------------------
step "a second release, from a clone at another path: the same bytes"
second=$out/second/a/longer/path/kestrova-clone
copy_tree "$first" "$second"
start=$SECONDS
bash "$second/scripts/release.sh" --apt-date "@$apt_time" >"$out/release-second.log" 2>&1 ||
  { cat "$out/release-second.log" >&2; fail "the second release failed"; }
echo "second release made in $((SECONDS - start)) s"
# Every file, those of apt/ too; the signatures and the key are the first
# release's only.
signatures='^\(SHA256SUMS\.asc\|kestrova-release-key\.gpg\|apt/dists/stable/InRelease\|apt/dists/stable/Release\.gpg\)$'
files_of() { (cd "$1" && find . -type f | sed 's|^\./||' | sort); }
differ=()
for f in $(files_of "$rel" | grep -v "$signatures"); do
  cmp -s "$rel/$f" "$second/out/release/$f" || differ+=("$f")
done
[ "$(files_of "$second/out/release")" = "$(files_of "$rel" | grep -v "$signatures")" ] ||
  fail "the second release has other files"
grep -q '^release: unsigned: ' "$out/release-second.log" || fail "the release without --sign does not say that it is unsigned"
if [ ${#differ[@]} -ne 0 ]; then
  for f in "${differ[@]}"; do
    echo "$f differs:"
    cmp -l "$rel/$f" "$second/out/release/$f" | head -5
  done
  fail "not reproducible: ${differ[*]}"
fi
echo "all $(files_of "$second/out/release" | wc -l) files byte-identical (the first release's signatures aside)"

# --- The release from the source archive --------------------------------------
# Made in the unpacked archive (its files group-writable, as git archive
# wrote them), with no git and no --apt-date: every file is the git
# release's bytes but those that list the source archive, which it cannot
# make, and the apt index, which it dates by the commit's time from
# scripts/release/source-date. Without git, the first release was that one.
if [ "$from_git" = 1 ]; then
  step "the release from the unpacked source archive: the same bytes, but the source archive"
  start=$SECONDS
  (cd "$source_tree" && GIT_CEILING_DIRECTORIES=$out/source bash scripts/release.sh) >"$out/release-archive.log" 2>&1 ||
    { cat "$out/release-archive.log" >&2; fail "the release from the source archive failed"; }
  echo "release from the source archive made in $((SECONDS - start)) s"
  grep -q '^release: no source archive: the tree is not a git checkout' "$out/release-archive.log" ||
    fail "the release from the source archive does not say that it makes no source archive"
fi
from_archive=$source_tree/out/release
# same_but_source GIT ARCHIVE: the two releases hold the same bytes, but
# what lists the source archive or the apt index's date.
same_but_source() {
  "$python" - "$1" "$2" "$V" "$commit_time" <<'EOF'
import email.utils, json, pathlib, sys
rel, arc, version, commit = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3], int(sys.argv[4])
source, index, sums, bom = f"kestrova-{version}.tar.gz", "apt/dists/stable/Release", "SHA256SUMS", f"kestrova-{version}.cdx.json"
signing = {"SHA256SUMS.asc", "kestrova-release-key.gpg", "apt/dists/stable/InRelease", "apt/dists/stable/Release.gpg"}
files = lambda top: {str(p.relative_to(top)) for p in top.rglob("*") if p.is_file()}
want = files(rel) - signing - {source}
assert files(arc) == want, sorted(files(arc) ^ want)
differ = [f for f in sorted(want - {index, sums, bom}) if (rel / f).read_bytes() != (arc / f).read_bytes()]
assert not differ, f"differ: {differ}"
# The index: the same but its dates, which are the commit's and 90 days on.
fields = lambda text: [l for l in text.splitlines() if not l.startswith(("Date: ", "Valid-Until: "))]
ours, theirs = (rel / index).read_text(), (arc / index).read_text()
assert fields(ours) == fields(theirs), "the apt index differs in more than its dates"
dates = {l.split(": ", 1)[0]: email.utils.parsedate_to_datetime(l.split(": ", 1)[1]).timestamp()
         for l in theirs.splitlines() if l.startswith(("Date: ", "Valid-Until: "))}
assert dates == {"Date": commit, "Valid-Until": commit + 90 * 86400}, dates
# The checksums: the same lines, but those of the source archive, the index
# and the bill, which lists both.
lines = lambda text, drop: [l for l in text.splitlines() if l.split("  ", 1)[1] not in drop]
assert lines((rel / sums).read_text(), {source, index, bom}) == lines((arc / sums).read_text(), {index, bom}), sums
# The bill: the same components, but the source archive and the index.
doc = lambda top, drop: [c for c in json.loads((top / bom).read_text())["components"] if c["name"] not in drop]
assert doc(rel, {source, index}) == doc(arc, {index}), bom
print(f"{len(want)} files: {len(want) - 3} the same bytes; {sums}, {bom} and {index} the same but the source archive and the index's dates")
EOF
}
[ "$from_git" = 0 ] || same_but_source "$rel" "$from_archive" ||
  fail "the release from the source archive differs from the git release"
# cpack in the archive's package trees, with a umask that leaves files
# group-writable, gives the release's packages too: the same members, the
# same bytes (the ar archive around them records the umask in its own
# headers, which dpkg does not read); every member of every package has
# Debian's mode and owner.
step "cpack in the source archive's trees under umask 002; the packages' modes"
rm -rf "$out/cpack-umask"
for tree in deb deb-arm64; do
  (umask 002 && SOURCE_DATE_EPOCH=$commit_time TZ=UTC LC_ALL=C.UTF-8 cpack -G DEB \
     --config "$source_tree/out/release-build/$tree/CPackConfig.cmake" -B "$out/cpack-umask/$tree") \
    >"$out/cpack-umask-$tree.log" 2>&1 || { cat "$out/cpack-umask-$tree.log" >&2; fail "cpack of $tree under umask 002 failed"; }
done
for f in "$rel"/*.deb; do
  made=$(ls "$out/cpack-umask"/*/"$(basename "$f")") || fail "cpack under umask 002 made no $(basename "$f")"
  [ "$(ar t "$f")" = "$(ar t "$made")" ] || fail "cpack under umask 002 gives $(basename "$f") other members"
  for member in $(ar t "$f"); do
    cmp -s <(ar p "$f" "$member") <(ar p "$made" "$member") ||
      fail "cpack under umask 002 in the source archive gives another $member in $(basename "$f") than the release's"
  done
done
"$python" scripts/release/deb_modes.py "$rel"/*.deb "$out/cpack-umask"/*/*.deb ||
  fail "members of the packages above have other modes or owners than Debian's"
echo "the $(ls "$rel"/*.deb | wc -l) packages: the release's members from cpack under umask 002; every member's mode Debian's"

if [ "$from_git" = 1 ]; then
  step "a tree with uncommitted changes is refused, and its files named"
  echo "changed" >>"$second/README.md"
  echo "new" >"$second/notes.txt"
  if msg=$(bash "$second/scripts/release.sh" 2>&1); then
    fail "the release was made from a changed tree"
  fi
  grep -q 'README.md' <<<"$msg" && grep -q 'notes.txt' <<<"$msg" && grep -q -- '--allow-dirty' <<<"$msg" ||
    fail "the refusal does not name the changed files and --allow-dirty:"$'\n'"$msg"
  [ -f "$second/out/release/SHA256SUMS" ] || fail "the refused release removed out/release"
fi
