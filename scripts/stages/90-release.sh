#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The release: scripts/release.sh run on a clean clone, and each artefact
# used as its user would, on a machine where nothing else of kestrova is
# installed (temporary folders, virtual environments and a Wine prefix of
# the stage's own; nothing is installed system-wide). The first release is
# signed with a throwaway key, which docs/downloading.md does not name: --test-key
# lets it sign. A second clone at another path makes the release again,
# unsigned, and every file but the signatures must be the same bytes; the
# unpacked source archive makes it once more, without git, and every file
# that does not name the source archive must be the same bytes too.
# The stage runs in the unpacked source archive too, where there is no git:
# the releases are made from copies of the tree's files, and the checks that
# need a source archive or git are left out (it says which).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
python=/usr/bin/python3
export PIP_DISABLE_PIP_VERSION_CHECK=1 PYTHONDONTWRITEBYTECODE=1
export JOBS=${JOBS:-$(nproc)}
out=${BUILD_DIR:-build/ci-release}
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
unset KESTROVA_LIBRARY LD_LIBRARY_PATH PKG_CONFIG_PATH CMAKE_PREFIX_PATH

step() { echo "--- $*"; }
run_aarch64=(qemu-aarch64 -L /usr/aarch64-linux-gnu)
fail() {
  echo "release stage: $*" >&2
  exit 1
}
V=$(bash scripts/version.sh)
major=${V%%.*}
IFS=. read -r _ npm_minor npm_patch npm_build <<<"$V"
npmV=$major.$npm_minor.$((npm_patch * 1000 + npm_build))

# Nothing of kestrova may be installed where a test would find it instead
# of the artefact's own files.
installed=$( (ldconfig -p | grep -F libkestrova; ls /usr/local/lib/libkestrova* 2>/dev/null;
              dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' libkestrova4 libkestrova-explain1 libkestrova-dev \
                kestrova-tools 2>/dev/null |
              awk '$1 ~ /^.i/') || true)
[ -z "$installed" ] || fail "kestrova is installed on this machine; the artefacts must be used without it:"$'\n'"$installed"

# --- A git checkout, or the unpacked source archive ------------------------
# As release.sh tells them apart. In the archive a copy of the tree stands
# for a clone: its files as scripts/release/tree-files.py lists them (those that no
# .gitignore ignores, which are the commit's), with their modes and times.
from_git=0
if git rev-parse --verify -q HEAD >/dev/null 2>&1 && [ "$(git rev-parse --show-toplevel)" = "$root" ]; then
  from_git=1
fi
copy_tree() { # FROM TO: a clone of FROM's commit at TO; in the archive, a copy of FROM's files
  if [ "$from_git" = 1 ]; then
    git clone -q --no-hardlinks "$1" "$2"
    git -C "$2" checkout -q --detach "$(git -C "$1" rev-parse HEAD)"
  else
    mkdir -p "$2"
    (cd "$1" && "$python" scripts/release/tree-files.py | xargs -0 cp -a --parents -t "$2")
  fi
}
# status: the first release's tree outside out/, to see what the release
# writes: git's status of every file, ignored ones too; in the archive each
# file with its mode, size and time, and each folder.
status() {
  if [ "$from_git" = 1 ]; then
    git -C "$first" status --porcelain --ignored --untracked-files=all
  else
    (cd "$first" && find . -path ./out -prune -o -type d -printf '%P/\n' -o -printf '%P %m %s %T@\n')
  fi
}
# tree_files: the files of the first release's tree: the commit's; in the
# archive, those of its copy before anything was built in it.
tree_files() {
  if [ "$from_git" = 1 ]; then git -C "$first" ls-files; else cat "$out/tree-files.txt"; fi
}

# --- The release, from a clean clone -------------------------------------
# This tree when it is clean (CI's checkout); a clone of its commit when it
# has changes of its own, which the release command would refuse. In the
# archive, a copy of its files where the git release unpacks its source
# archive (below), so that the checks of that tree read this one.
if [ "$from_git" = 0 ]; then
  step "not a git checkout: releasing a copy of the tree; left out, as they need git or a source archive, which" \
    "this tree cannot make: the source archive's files and time against the commit, a host's FetchContent of it," \
    "the release made from it, and the refusal of uncommitted changes"
  first=$out/source/kestrova-$V
  copy_tree "$root" "$first"
  (cd "$first" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) >"$out/tree-files.txt"
elif [ -z "$(git status --porcelain --untracked-files=all)" ]; then
  first=$root
else
  step "the tree has uncommitted changes: releasing a clone of its commit $(git rev-parse --short HEAD)"
  first=$out/first/kestrova
  copy_tree "$root" "$first"
fi
# The commit's time; the archive holds it in scripts/release/source-date.
if [ "$from_git" = 1 ]; then commit_time=$(git -C "$first" log -1 --format=%ct)
else commit_time=$(tail -n 1 "$first/scripts/release/source-date"); fi
before=$(status)
# The signing key: a throwaway one, in a GnuPG home of the stage's own (in
# /tmp: its sockets' paths must stay short), with its agent stopped at the
# end.
GNUPGHOME=$(mktemp -d /tmp/kestrova-release-gnupg.XXXXXX)
export GNUPGHOME
cleanup() {
  gpgconf --kill gpg-agent 2>/dev/null || true
  rm -rf "$GNUPGHOME"
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
}
trap cleanup EXIT
gpg --batch --quiet --passphrase '' --quick-gen-key 'kestrova release test <release-test@kestrova.invalid>' \
  ed25519 sign 1d 2>"$out/gpg-key.log" || { cat "$out/gpg-key.log" >&2; fail "could not make a signing key"; }
key=$(gpg --list-keys --with-colons 2>/dev/null | awk -F: '$1 == "fpr" {print $10; exit}')

so=libkestrova.so.$(sed -n 's/^#define KESTROVA_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\)$/\2/p' include/kestrova.h | paste -sd.)

# one_top ARCHIVE NAME: every entry of the archive lies in the folder NAME.
one_top() {
  local tops
  case "$1" in
    *.tar.gz) tops=$(tar -tzf "$1" | cut -d/ -f1 | sort -u) ;;
    *.zip) tops=$(unzip -Z1 "$1" | cut -d/ -f1 | sort -u) ;;
  esac
  [ "$tops" = "$2" ] || fail "$(basename "$1") has the top folders '$tops', not $2"
}
# unpack ARCHIVE NAME DIR: ARCHIVE, whose entries must all lie in the folder
# NAME (one_top), unpacked into DIR.
unpack() {
  one_top "$1" "$2"
  mkdir -p "$3"
  case "$1" in
    *.tar.gz) tar -C "$3" -xzf "$1" ;;
    *.zip) unzip -q "$1" -d "$3" ;;
  esac
}
# debug_file ELF DIR: the file of DIR/.build-id named by ELF's build id.
debug_file() {
  local id
  id=$(readelf -n "$1" | sed -n 's/^[[:space:]]*Build ID: \([0-9a-f]*\)$/\1/p')
  echo "$2/.build-id/${id:0:2}/${id:2}.debug"
}

# check NAME: the checks of scripts/release/check/NAME.sh, in this shell.
check() {
  # shellcheck source=/dev/null
  . "$root/scripts/release/check/$1.sh"
}

check key

# The index of the apt repository is dated now (as a renewal is), so that
# apt takes it however old the commit; every release of the stage but the
# one from the source archive has this date.
apt_time=$(date -u +%s)
step "scripts/release.sh --sign $key --test-key --apt-date @$apt_time"
start=$SECONDS
bash "$first/scripts/release.sh" --sign "$key" --test-key --apt-date "@$apt_time" >"$out/release-first.log" 2>&1 ||
  { cat "$out/release-first.log" >&2; fail "the release command failed"; }
echo "release made in $((SECONDS - start)) s"
rel=$first/out/release
grep -qF -- "--test-key: signed with $key, not the release key" "$out/release-first.log" ||
  fail "the release signed with a test key does not say so"
[ "$from_git" = 1 ] || grep -q '^release: no source archive: the tree is not a git checkout' "$out/release-first.log" ||
  fail "the release from a tree that is no git checkout does not say that it makes no source archive"
# The public key among the files, exported by the release, is the key that
# signed; every check below verifies with it.
release_key=$rel/kestrova-release-key.gpg
[ -f "$release_key" ] || fail "the signed release holds no kestrova-release-key.gpg"
[ "$(gpg --batch --with-colons --show-keys "$release_key" 2>/dev/null | awk -F: '$1 == "fpr" {print $10; exit}')" = "$key" ] ||
  fail "kestrova-release-key.gpg is not the key that signed the release"

# Each artefact as its user takes it, and what holds across them, in an
# order where each check finds what an earlier one unpacked or built.
for name in files needs checksums sbom libraries source hardening debug tarballs zips wheels nuget debian apt web \
            npm downloading reproducible; do
  check "$name"
done
echo "release stage: all checks passed"
