# SPDX-License-Identifier: MIT
# The apt repository, read by apt alone.
# Sourced by scripts/stages/90-release.sh, in its shell: the release is in
# $rel, its files unpacked in $unpacked (from libraries.sh on), and fail
# and step are the stage's.

# --- The apt repository -------------------------------------------------------
# apt reads it through its own options alone (-o Dir::Etc::...): the
# repository as the one source, the release key as its one trusted key,
# lists and caches of the stage's own, and apt's default checks of the
# index's Date and Valid-Until (apt reads the second only with the first),
# which a machine's configuration may turn off. It installs kestrova-tools from it in
# CI; elsewhere it fetches the packages of both architectures, which must
# be the release's files.
step "apt/: a file: source signed-by the release key"
apt_home=$out/apt-client
rm -rf "$apt_home"
mkdir -p "$apt_home"/{etc/sources.list.d,etc/preferences.d,lists/partial,cache/archives/partial,downloads}
# apt_for REPO: apt's options for a sources list of REPO alone.
apt_for() {
  echo "deb [arch=amd64,arm64 signed-by=$release_key] file:$1 stable main" >"$apt_home/etc/sources.list"
  apt_options=(-o Dir::Etc::SourceList="$apt_home/etc/sources.list" -o Dir::Etc::SourceParts="$apt_home/etc/sources.list.d"
               -o Dir::Etc::Preferences="$apt_home/etc/preferences" -o Dir::Etc::PreferencesParts="$apt_home/etc/preferences.d"
               -o Dir::State::Lists="$apt_home/lists" -o Dir::Cache="$apt_home/cache"
               -o APT::Architectures::=amd64 -o APT::Architectures::=arm64 -o APT::Sandbox::User=root
               -o Acquire::Check-Date=true -o Acquire::Check-Valid-Until=true)
}
# The index is valid for 90 days from its Date, which --apt-date set.
release_field() { sed -n "s/^$1: //p" "$2"; }
[ "$(date -u -d "$(release_field Date "$rel/apt/dists/stable/Release")" +%s)" = "$apt_time" ] ||
  fail "apt/'s Release is dated $(release_field Date "$rel/apt/dists/stable/Release"), not by --apt-date @$apt_time"
valid_until=$(release_field Valid-Until "$rel/apt/dists/stable/Release")
[ -n "$valid_until" ] || fail "apt/'s Release has no Valid-Until"
[ "$(date -u -d "$valid_until" +%s)" = $((apt_time + 90 * 86400)) ] ||
  fail "apt/'s Release is valid until $valid_until, not 90 days after its Date"
apt_for "$rel/apt"
apt-get "${apt_options[@]}" -q update >"$out/apt-update.log" 2>&1 || { cat "$out/apt-update.log" >&2; fail "apt-get update from apt/ failed"; }
! grep -q '^[WE]:' "$out/apt-update.log" || { cat "$out/apt-update.log" >&2; fail "apt-get update from apt/ warned"; }
for a in amd64 arm64; do
  candidate=$(apt-cache "${apt_options[@]}" policy "kestrova-tools:$a" | sed -n 's/^ *Candidate: //p')
  [ "$candidate" = "$V-1" ] || fail "apt offers kestrova-tools:$a $candidate, not $V-1"
done
(cd "$apt_home/downloads" && apt-get "${apt_options[@]}" -q download \
   "kestrova-tools:amd64" "libkestrova$major:amd64" "kestrova-tools:arm64" "libkestrova$major:arm64") \
  >"$out/apt-download.log" 2>&1 || { cat "$out/apt-download.log" >&2; fail "apt-get download from apt/ failed"; }
for f in "$apt_home"/downloads/*.deb; do
  cmp -s "$f" "$rel/$(basename "$f")" || fail "apt fetched $(basename "$f"), which is not the release's"
done
echo "apt: kestrova-tools $V-1 for amd64 and arm64; fetched $(ls "$apt_home/downloads" | wc -l) packages, the release's files"
# A repository whose index was changed after it was signed is refused.
cp -a "$rel/apt" "$out/apt-tampered"
sed -i 's/^Label: kestrova$/Label: kestrovb/' "$out/apt-tampered/dists/stable/InRelease"
# apt_refuses NAME WHAT WHY: apt, given the repository $out/NAME, refuses
# it (WHAT says which it is), and its log in $out/NAME.log says WHY (a
# pattern).
apt_refuses() {
  local log=$out/$1.log
  apt_for "$out/$1"
  rm -rf "$apt_home/lists"
  mkdir -p "$apt_home/lists/partial"
  if apt-get "${apt_options[@]}" -q update >"$log" 2>&1 && ! grep -q '^[WE]:' "$log"; then
    fail "apt took a repository $2"
  fi
  grep -q "$3" "$log" || { cat "$log" >&2; fail "apt refused the repository $2 for another reason"; }
  echo "apt: a repository $2 is refused: $(grep -m1 "$3" "$log")"
}
apt_refuses apt-tampered "whose InRelease was changed" 'signature'
# The same index once its Valid-Until is past (dated 91 days ago, signed
# again by the key) is refused as expired.
rm -rf "$out/apt-expired"
cp -a "$rel/apt" "$out/apt-expired"
expired=$out/apt-expired/dists/stable
sed -i "s/^Date: .*/Date: $(date -u -d "@$((apt_time - 91 * 86400))" -R)/; s/^Valid-Until: .*/Valid-Until: $(date -u -d "@$((apt_time - 86400))" -R)/" \
  "$expired/Release"
gpg --batch --yes --local-user "$key" --clearsign --output "$expired/InRelease" "$expired/Release"
gpg --batch --yes --local-user "$key" --armor --detach-sign --output "$expired/Release.gpg" "$expired/Release"
apt_refuses apt-expired "whose Valid-Until is past" 'is expired'
apt_for "$rel/apt"
rm -rf "$apt_home/lists"
mkdir -p "$apt_home/lists/partial"
if [ "${CI:-}" = true ]; then
  step "apt-get install kestrova-tools from apt/ (CI)"
  apt-get "${apt_options[@]}" -q update >"$out/apt-update.log" 2>&1
  remove_installed() { apt-get remove -y -q --purge kestrova-tools "libkestrova$major" >/dev/null 2>&1 || true; }
  trap 'remove_installed; cleanup' EXIT
  DEBIAN_FRONTEND=noninteractive apt-get "${apt_options[@]}" install -y -q --no-install-recommends kestrova-tools \
    >"$out/apt-install.log" 2>&1 || { cat "$out/apt-install.log" >&2; fail "apt-get install kestrova-tools from apt/ failed"; }
  [ "$(/usr/bin/kestrova --version)" = "kestrova $V" ] || fail "the tool installed from apt/ says $(/usr/bin/kestrova --version)"
  remove_installed
  trap cleanup EXIT
  ! dpkg-query -W kestrova-tools "libkestrova$major" >/dev/null 2>&1 || fail "the packages from apt/ are left installed"
else
  step "apt-get install kestrova-tools from apt/: only in CI (CI=true), which may change the machine"
fi
