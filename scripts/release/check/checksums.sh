# SPDX-License-Identifier: MIT
# SHA256SUMS and its signature, as a user checks a download.
# Sourced by scripts/stages/90-release.sh, in its shell: the release is in
# $rel, its files unpacked in $unpacked (from libraries.sh on), and fail
# and step are the stage's.

# --- Signed ----------------------------------------------------------------
# As a user checks a download: the signature with the release's public key
# alone (gpgv, no keyring of the machine's), then the files by SHA256SUMS.
step "SHA256SUMS.asc: a good signature by the key; every file as SHA256SUMS says"
verify() { # DIR: the signature of DIR/SHA256SUMS, then every file it lists
  gpgv --keyring "$release_key" "$1/SHA256SUMS.asc" "$1/SHA256SUMS" >"$out/gpgv.log" 2>&1 &&
    (cd "$1" && sha256sum --quiet --strict -c SHA256SUMS) >>"$out/gpgv.log" 2>&1
}
verify "$rel" || { cat "$out/gpgv.log" >&2; fail "the signed release does not verify"; }
grep -q 'Good signature' "$out/gpgv.log" || fail "gpgv did not report a good signature"
# Every other file, those in apt/ too, but the signatures and the key,
# which the key itself vouches for.
summed=$(cd "$rel" && find . -type f | sed 's|^\./||' | LC_ALL=C sort |
  grep -vx 'SHA256SUMS\|SHA256SUMS\.asc\|kestrova-release-key\.gpg\|apt/dists/stable/InRelease\|apt/dists/stable/Release\.gpg')
[ "$(awk '{print $2}' "$rel/SHA256SUMS")" = "$summed" ] ||
  fail "SHA256SUMS does not list every other file:"$'\n'"$(diff <(awk '{print $2}' "$rel/SHA256SUMS") <(echo "$summed"))"
grep -q '^[0-9a-f]\{64\}  apt/pool/main/kestrova-tools_' "$rel/SHA256SUMS" && grep -q '  apt/dists/stable/Release$' "$rel/SHA256SUMS" ||
  fail "SHA256SUMS lists no file of apt/"
grep -q -- '-----BEGIN PGP SIGNATURE-----' "$rel/SHA256SUMS.asc" || fail "SHA256SUMS.asc is not armored"
# A byte changed in any artefact, and a changed SHA256SUMS, each in a copy.
tampered=$out/tampered
for f in $(awk '{print $2}' "$rel/SHA256SUMS") SHA256SUMS; do
  rm -rf "$tampered"
  cp -a "$rel" "$tampered"
  # The byte in the middle of the file, its bits turned over.
  "$python" - "$tampered/$f" <<'EOF'
import sys
with open(sys.argv[1], "r+b") as f:
    data = bytearray(f.read())
    data[len(data) // 2] ^= 0xFF
    f.seek(0)
    f.write(data)
EOF
  if verify "$tampered"; then
    fail "a release whose $f has a changed byte verifies"
  fi
  if [ "$f" = SHA256SUMS ]; then
    grep -q 'BAD signature' "$out/gpgv.log" || { cat "$out/gpgv.log" >&2; fail "a changed SHA256SUMS did not fail its signature"; }
  else
    grep -qF "$f: FAILED" "$out/gpgv.log" || { cat "$out/gpgv.log" >&2; fail "a changed $f did not fail sha256sum -c"; }
  fi
done
rm -rf "$tampered"
echo "a changed byte fails sha256sum -c in each of the $(wc -l <"$rel/SHA256SUMS") files; a changed SHA256SUMS fails gpgv"
