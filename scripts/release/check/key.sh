# SPDX-License-Identifier: MIT
# The release key: the fingerprint docs/downloading.md publishes, and another key refused.
# Sourced by scripts/stages/90-release.sh, in its shell: the release is in
# $rel, its files unpacked in $unpacked (from libraries.sh on), and fail
# and step are the stage's.

# --- The release key ----------------------------------------------------------
# release.sh signs with the key whose fingerprint docs/downloading.md
# publishes, and refuses any other before it builds anything, unless
# --test-key; a page that names the key lets it through. Both in a copy of
# the script and the page alone, where a key let through stops at the next
# step (the copy is no tree to release).
step "the release key: docs/downloading.md's fingerprint, and another key refused"
grep -q '^Release key fingerprint: `[^`]*`$' docs/downloading.md || fail "docs/downloading.md has no line \"Release key fingerprint: \`...\`\""
key_check=$out/key-check
mkdir -p "$key_check/scripts" "$key_check/docs"
cp scripts/release.sh "$key_check/scripts/"
# key_check_run PAGE-LINE: release.sh --sign KEY in the copy, with that
# line in its docs/downloading.md; its output in $out/key-check.log.
key_check_run() {
  echo "$1" >"$key_check/docs/downloading.md"
  GIT_CEILING_DIRECTORIES=$out bash "$key_check/scripts/release.sh" --sign "$key" >"$out/key-check.log" 2>&1
}
for line in 'Release key fingerprint: `none published yet`' \
            "Release key fingerprint: \`$(tr '0-9A-F' '1-9A-F0' <<<"$key")\`"; do
  if key_check_run "$line"; then fail "release.sh signed with a key that docs/downloading.md does not name ($line)"; fi
  grep -qF "the key $key is not the release key" "$out/key-check.log" && grep -qF -- '--test-key' "$out/key-check.log" ||
    { cat "$out/key-check.log" >&2; fail "release.sh refused another key with another message"; }
done
# The fingerprint as gpg shows it, in groups of four.
key_check_run "Release key fingerprint: \`$(sed 's/..../& /g; s/ $//' <<<"$key")\`" || true
if grep -qF "is not the release key" "$out/key-check.log" || ! grep -qF "is neither a git checkout" "$out/key-check.log"; then
  cat "$out/key-check.log" >&2
  fail "release.sh did not take the key that docs/downloading.md names"
fi
echo "a key that docs/downloading.md does not name is refused, the one it names taken"
