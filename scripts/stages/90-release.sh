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
              dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' libkestrova4 libkestrova-dev kestrova-tools 2>/dev/null |
              awk '$1 ~ /^.i/') || true)
[ -z "$installed" ] || fail "kestrova is installed on this machine; the artefacts must be used without it:"$'\n'"$installed"

# --- A git checkout, or the unpacked source archive ------------------------
# As release.sh tells them apart. In the archive a copy of the tree stands
# for a clone: its files as scripts/tree-files.py lists them (those that no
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
    (cd "$1" && "$python" scripts/tree-files.py | xargs -0 cp -a --parents -t "$2")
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

# The release writes out/release/ and its build trees under out/, nothing
# else: no file outside out/ is new to the tree's status (the stage's own
# logs may be in it).
written=$(comm -13 <(sort <<<"$before") <(status | sort) | grep -v ' out/' | grep -vF "${out#"$first"/}" || true)
[ -z "$written" ] || fail "the release wrote outside out/:"$'\n'"$written"

step "the files of out/release"
glibc_tag() { # the manylinux tag of the wheel for ARCH, as written
  (cd "$rel" && ls kestrova-"$V"-py3-none-manylinux_2_*_"$1".whl) | sed "s/^kestrova-$V-py3-none-//; s/\.whl\$//"
}
tag_x86_64=$(glibc_tag x86_64)
tag_aarch64=$(glibc_tag aarch64)
expected="Kestrova.$V.nupkg
SHA256SUMS
SHA256SUMS.asc
kestrova-$V.tar.gz
kestrova-$V.cdx.json
kestrova-$V-linux-aarch64-debug.tar.gz
kestrova-$V-linux-x86_64-debug.tar.gz
kestrova-$V-windows-x64-debug.zip
kestrova-$V-windows-x86-debug.zip
kestrova-$V-linux-aarch64.tar.gz
kestrova-$V-linux-x86_64.tar.gz
kestrova-$V-py3-none-$tag_aarch64.whl
kestrova-$V-py3-none-$tag_x86_64.whl
kestrova-$V-py3-none-win32.whl
kestrova-$V-py3-none-win_amd64.whl
kestrova-$V-windows-x64.zip
kestrova-$V-windows-x86.zip
kestrova-$V-web.zip
kestrova-$npmV.tgz
kestrova-tools_$V-1_amd64.deb
libkestrova-dev_$V-1_amd64.deb
libkestrova${major}_$V-1_amd64.deb
kestrova-tools_$V-1_arm64.deb
libkestrova-dev_$V-1_arm64.deb
libkestrova${major}_$V-1_arm64.deb
kestrova-release-key.gpg
apt"
[ "$from_git" = 1 ] || expected=$(grep -vxF "kestrova-$V.tar.gz" <<<"$expected")
actual=$(cd "$rel" && ls | sort)
[ "$actual" = "$(sort <<<"$expected")" ] ||
  fail "out/release holds"$'\n'"$actual"$'\n'"not"$'\n'"$expected"
# NN is the highest GLIBC_ version that the bundled library imports.
for arch in x86_64 aarch64; do
  tag=$(glibc_tag "$arch")
  lib=$(unzip -Z1 "$rel/kestrova-$V-py3-none-$tag.whl" | grep "^kestrova/libkestrova\.so\.$major\$")
  unzip -p "$rel/kestrova-$V-py3-none-$tag.whl" "$lib" >"$out/wheel-lib-$arch.so"
  needed=$(objdump -T "$out/wheel-lib-$arch.so" | grep -o 'GLIBC_2\.[0-9]*' | sort -t. -k2n | tail -1)
  floor=17
  [ "$arch" = aarch64 ] || floor=5
  nn=${needed#GLIBC_2.}
  [ "$nn" -ge "$floor" ] || nn=$floor
  [ "$tag" = "manylinux_2_${nn}_$arch" ] || fail "the $arch wheel is tagged $tag; its library needs $needed"
  echo "$arch wheel: $tag (the library's highest symbol version: $needed)"
done

# --- What the binaries need -------------------------------------------------
# Every versioned need (GLIBC_, GLIBCXX_, CXXABI_, GCC_) of every ELF file
# of every artefact, read from its version needs as the loader and
# auditwheel read them, against docs/downloading.md's table, each tarball's
# REQUIREMENTS and each wheel's tag (scripts/release/needs.py check). The
# library is a C library: it needs no C++ runtime, nor anything above
# manylinux2014's.
step "what the Linux binaries need: docs/downloading.md's table, REQUIREMENTS and the wheels' tags"
needs=$root/scripts/release/needs.py
"$python" "$needs" check --doc docs/downloading.md "$rel" || fail "the release claims less than its binaries need"
for arch in x86_64 aarch64; do
  [ "$(objdump -p "$out/wheel-lib-$arch.so" | awk '$1 == "NEEDED" {print $2}' | grep -v '^libc\.so\.6$\|^ld-linux' || true)" = "" ] ||
    fail "the $arch library needs more than the C library: $(objdump -p "$out/wheel-lib-$arch.so" | awk '$1 == "NEEDED" {print $2}' | paste -sd' ')"
done
# The check itself, on copies of the x86_64 wheel and tarball: a library
# built with the standard library's bounds checks (which needs GCC 12's
# libstdc++), and a page that promises an older glibc than the library
# needs.
planted=$out/needs-planted
mkdir -p "$planted/release" "$planted/build"
printf '%s\n' '#include <array>' '#include <cstddef>' \
  'extern "C" int Kestrova_Probe(std::size_t i) { static std::array<int, 4> a{1, 2, 3, 4}; return a[i]; }' \
  >"$planted/build/probe.cpp"
g++ -O2 -shared -fPIC -D_GLIBCXX_ASSERTIONS -Wl,-soname,libkestrova.so.$major -o "$planted/build/libkestrova.so.$major" \
  "$planted/build/probe.cpp"
wheel=kestrova-$V-py3-none-$tag_x86_64.whl
cp "$rel/$wheel" "$planted/release/"
(cd "$planted/build" && mkdir -p kestrova && cp "libkestrova.so.$major" kestrova/ && zip -q "$planted/release/$wheel" "kestrova/libkestrova.so.$major")
if "$python" "$needs" check --doc docs/downloading.md "$planted/release" 2>"$planted/checked.txt"; then
  fail "the needs check passed a wheel whose library needs GCC 12's libstdc++"
fi
grep -q "needs GLIBCXX_3\.4\.30, above what its tag $tag_x86_64 allows" "$planted/checked.txt" &&
  grep -q "more than manylinux2014 allows a library" "$planted/checked.txt" &&
  grep -q "above docs/downloading.md's" "$planted/checked.txt" ||
  { cat "$planted/checked.txt" >&2; fail "the needs check failed without naming GLIBCXX_3.4.30, the tag and docs/downloading.md"; }
rm -f "$planted/release/$wheel"
cp "$rel/kestrova-$V-linux-x86_64.tar.gz" "$planted/release/"
sed 's/^\(| x86_64 | `lib\/libkestrova\.so\.4` | glibc \)[0-9.]* or later (GLIBC_[0-9.]*)/\12.12 or later (GLIBC_2.12)/' docs/downloading.md \
  >"$planted/downloading.md"
! cmp -s docs/downloading.md "$planted/downloading.md" || fail "could not lower docs/downloading.md's glibc of the x86_64 library"
if "$python" "$needs" check --doc "$planted/downloading.md" "$planted/release" 2>>"$planted/checked.txt"; then
  fail "the needs check passed a docs/downloading.md that promises glibc 2.12 for a library that needs more"
fi
grep -q 'libkestrova\.so\.[0-9.]* needs GLIBC_[0-9.]*, above docs/downloading\.md.s "glibc 2.12' "$planted/checked.txt" ||
  { cat "$planted/checked.txt" >&2; fail "the needs check failed without naming docs/downloading.md's glibc"; }
echo "a library that needs GLIBCXX_3.4.30 fails the check, and so does a page that promises glibc 2.12"
(cd "$rel" && ls -l | awk 'NR > 1 {printf "  %8d  %s\n", $5, $NF}')
# docs/downloading.md's download table names each file that is no archive of one
# platform among several (those it gives as "…" beside the first).
for f in "kestrova-$V.tar.gz" "kestrova-$V.cdx.json" SHA256SUMS SHA256SUMS.asc kestrova-release-key.gpg apt/ \
         "Kestrova.$V.nupkg" "kestrova-$npmV.tgz" "kestrova-$V-web.zip"; do
  grep -qF "| \`$f\` |" docs/downloading.md || fail "docs/downloading.md's download table has no row for $f"
done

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

# --- The bill of materials -------------------------------------------------
# Validated by CycloneDX's own library (the version in its lock file), and
# read as a security team would: each released file with its SHA-256, and
# inside them the components.
step "kestrova-$V.cdx.json: CycloneDX's validator, and the hashes of the files it lists"
command -v npm >/dev/null || fail "npm is missing (Debian's npm package, or the one that comes with nodejs)"
cdx=$out/cyclonedx
mkdir -p "$cdx"
cp scripts/release/sbom/package.json scripts/release/sbom/package-lock.json scripts/release/sbom/validate.js "$cdx/"
(cd "$cdx" && npm ci --ignore-scripts --no-audit --no-fund) >"$out/npm-ci.log" 2>&1 ||
  { cat "$out/npm-ci.log" >&2; fail "npm ci of the bill of materials' validator failed"; }
echo "validator: @cyclonedx/cyclonedx-library $(node -p "require('$cdx/node_modules/@cyclonedx/cyclonedx-library/package.json').version")"
bom=$rel/kestrova-$V.cdx.json
# bom_matches FILE: FILE lists every file of SHA256SUMS but itself, each with
# the file's SHA-256, and the components the release holds, each component
# that is a file inside an artefact with the SHA-256 of that file as it
# ships; the WebAssembly modules with the parts of emscripten's runtime
# that they link, under their own licences.
bom_matches() {
  "$python" - "$1" "$rel" "$V" <<'EOF'
import base64, hashlib, io, json, pathlib, re, subprocess, sys, tarfile, zipfile
bom, rel, version = json.load(open(sys.argv[1])), pathlib.Path(sys.argv[2]), sys.argv[3]
listed = {line.split()[1] for line in (rel / "SHA256SUMS").read_text().splitlines()} - {f"kestrova-{version}.cdx.json"}
files = {c["name"]: c for c in bom["components"] if c["type"] == "file"}
assert set(files) == listed, sorted(set(files) ^ listed)
for name, component in files.items():
    want = hashlib.sha256((rel / name).read_bytes()).hexdigest()
    got = [h["content"] for h in component["hashes"] if h["alg"] == "SHA-256"]
    assert got == [want], f"{name}: SHA-256 {got} in the bill of materials, {want} of the file"
inside = lambda name: {c["name"] for c in files[name].get("components", [])}
nested = lambda name, part: {d["name"] for c in files[name]["components"] if c["name"] == part for d in c.get("components", [])}
for platform in ("linux-x86_64", "linux-aarch64", "windows-x64", "windows-x86"):
    archive = f"kestrova-{version}-{platform}." + ("tar.gz" if platform.startswith("linux") else "zip")
    assert {"kestrova", "kestrova-tool"} <= inside(archive), (archive, inside(archive))
    if platform.startswith("windows"):
        assert {"libstdc++", "libgcc", "winpthreads"} <= nested(archive, "kestrova"), archive
assert "kestrova-web" in inside(f"kestrova-{version}-web.zip")
assert {"kestrova", "Kestrova.Net"} <= inside(f"Kestrova.{version}.nupkg")
assert all("pkg:pypi/kestrova@" + version in {c.get("purl") for c in files[n]["components"]}
           for n in files if n.endswith(".whl"))
compilers = [t["name"] for t in bom["metadata"]["tools"]["components"]]
assert bom["metadata"]["component"]["licenses"] == [{"license": {"id": "MIT"}}]

def contents(name):
    """{member: bytes} of an artefact."""
    path = rel / name
    if name.endswith((".zip", ".whl", ".nupkg")):
        with zipfile.ZipFile(path) as z:
            return {i.filename: z.read(i) for i in z.infolist() if not i.is_dir()}
    if name.endswith((".tar.gz", ".tgz", ".deb")):
        if name.endswith(".deb"):
            data = subprocess.run(["dpkg-deb", "--fsys-tarfile", str(path)], check=True, capture_output=True).stdout
            tar = tarfile.open(fileobj=io.BytesIO(data))
        else:
            tar = tarfile.open(path)
        with tar:
            return {i.name: tar.extractfile(i).read() for i in tar.getmembers() if i.isreg()}
    return {}
checked = 0
for name, component in files.items():
    inner = [c for c in component.get("components", []) if c["bom-ref"].startswith(name + "/")]
    if not inner:
        continue
    members = contents(name)
    for c in inner:
        member = c["bom-ref"][len(name) + 1:]
        assert member in members, (name, member)
        got = [h["content"] for h in c["hashes"] if h["alg"] == "SHA-256"]
        assert got == [hashlib.sha256(members[member]).hexdigest()], f"{name}: {member}: {got} is not the file's SHA-256"
        checked += 1
        if c["name"] == "kestrova-web":
            module = re.search(rb'"(AGFzbQ[A-Za-z0-9+/]*={0,2})"', members[member]).group(1)
            props = {p["name"]: p["value"] for p in c["properties"]}
            assert props["kestrova:wasm-module-sha256"] == hashlib.sha256(base64.b64decode(module)).hexdigest(), name
        if c["name"] in ("kestrova-web", "kestrova-wasm"):
            linked = {d["name"]: d["licenses"] for d in c["components"]}
            llvm = [{"expression": "Apache-2.0 WITH LLVM-exception"}]
            assert {"libc", "compiler-rt", "dlmalloc"} <= set(linked), (name, c["name"], sorted(linked))
            assert linked["compiler-rt"] == llvm and linked["dlmalloc"] == [{"license": {"id": "CC0-1.0"}}], linked
            if c["name"] == "kestrova-web":
                # The tool is C++ with exceptions: LLVM's C++ runtime is in it.
                assert {"libc++", "libc++abi", "libunwind"} <= set(linked), (name, sorted(linked))
                assert linked["libc++"] == llvm and linked["libc++abi"] == llvm, linked
web = [c for c in files[f"kestrova-{version}-web.zip"]["components"] if c["name"] == "kestrova-web"]
assert len(web) == 1 and web[0]["bom-ref"].endswith("/kestrova-tool-wasm.js"), web
print(f"{len(files)} files with their SHA-256, {checked} files inside them with theirs; compilers: {', '.join(compilers)}")
EOF
}
node "$cdx/validate.js" "$bom" || fail "CycloneDX's validator refuses kestrova-$V.cdx.json"
bom_matches "$bom" || fail "kestrova-$V.cdx.json does not match the release"
# Planted: a wrong hash is caught by the comparison, a malformed one by the
# validator.
"$python" - "$bom" "$out/bom-wrong-hash.json" "$out/bom-malformed.json" <<'EOF'
import json, sys
bom = json.load(open(sys.argv[1]))
digest = bom["components"][0]["hashes"][0]
digest["content"] = ("0" if digest["content"][0] != "0" else "1") + digest["content"][1:]
json.dump(bom, open(sys.argv[2], "w"))
digest["content"] = "not a hash"
json.dump(bom, open(sys.argv[3], "w"))
EOF
if bom_matches "$out/bom-wrong-hash.json" >/dev/null 2>&1; then fail "a bill of materials with a wrong hash passed"; fi
node "$cdx/validate.js" "$out/bom-wrong-hash.json" || fail "the validator refuses a document that differs only in a hash's digits"
if node "$cdx/validate.js" "$out/bom-malformed.json" 2>/dev/null; then fail "the validator passed a hash that is no SHA-256"; fi
echo "a wrong hash fails the comparison; a malformed one fails the validator"

# Every artefact unpacked once, for the checks below.
unpacked=$out/unpacked
mkdir -p "$unpacked"
for f in "$rel"/*.tar.gz; do
  # The source archive is the tree itself, which names out/release-build
  # in its scripts: it is unpacked apart, below.
  [ "$f" = "$rel/kestrova-$V.tar.gz" ] || tar -C "$unpacked" -xzf "$f"
done
for f in "$rel"/*.zip; do unzip -q "$f" -d "$unpacked"; done
for f in "$rel"/*.whl "$rel"/*.nupkg; do unzip -q "$f" -d "$unpacked/$(basename "$f")"; done
for f in "$rel"/*.deb; do dpkg-deb -x "$f" "$unpacked/$(basename "$f")"; done
mkdir -p "$unpacked/kestrova-$npmV.tgz"
tar -C "$unpacked/kestrova-$npmV.tgz" -xzf "$rel/kestrova-$npmV.tgz"

step "nothing of the build machine inside"
# The clone's path, and the build trees', appear in no file of any artefact.
if grep -rlaF -e "$first" -e "/out/release-build" "$unpacked" >"$out/leaks.txt"; then
  fail "these files name the build's paths:"$'\n'"$(cat "$out/leaks.txt")"
fi

step "one native library a platform, the same bytes in each artefact"
same() { # WHAT FILE...: every FILE has the bytes of the first
  local what=$1 first_file=$2
  shift 2
  for f in "$@"; do
    cmp -s "$first_file" "$f" || fail "$what: ${f#"$unpacked"/} differs from ${first_file#"$unpacked"/}"
  done
  echo "$what: $((${#@} + 1)) copies, $(stat -c %s "$first_file") bytes, sha256 $(sha256sum <"$first_file" | cut -c1-16)"
}
so=libkestrova.so.$(sed -n 's/^#define KESTROVA_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\)$/\2/p' include/kestrova.h | paste -sd.)
nupkg=$unpacked/Kestrova.$V.nupkg
same linux-x86_64 "$unpacked/kestrova-$V-linux-x86_64/lib/$so" \
  "$unpacked/libkestrova${major}_$V-1_amd64.deb/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/$so" \
  "$unpacked/kestrova-$V-py3-none-$tag_x86_64.whl/kestrova/libkestrova.so.$major" \
  "$nupkg/runtimes/linux-x64/native/libkestrova.so"
same linux-aarch64 "$unpacked/kestrova-$V-linux-aarch64/lib/$so" \
  "$unpacked/libkestrova${major}_$V-1_arm64.deb/usr/lib/aarch64-linux-gnu/$so" \
  "$unpacked/kestrova-$V-py3-none-$tag_aarch64.whl/kestrova/libkestrova.so.$major" \
  "$nupkg/runtimes/linux-arm64/native/libkestrova.so"
same windows-x64 "$unpacked/kestrova-$V-windows-x64/bin/kestrova.dll" \
  "$unpacked/kestrova-$V-py3-none-win_amd64.whl/kestrova/kestrova.dll" \
  "$nupkg/runtimes/win-x64/native/kestrova.dll"
same windows-x86 "$unpacked/kestrova-$V-windows-x86/bin/kestrova.dll" \
  "$unpacked/kestrova-$V-py3-none-win32.whl/kestrova/kestrova.dll" \
  "$nupkg/runtimes/win-x86/native/kestrova.dll"
grep -q 'ARM aarch64' <<<"$(file -b "$nupkg/runtimes/linux-arm64/native/libkestrova.so")" ||
  fail "the linux-arm64 library is not a 64-bit ARM ELF file"
grep -q 'Intel 80386' <<<"$(file -b "$nupkg/runtimes/win-x86/native/kestrova.dll")" ||
  fail "the win-x86 library is not a 32-bit DLL"

# --- Hardened ----------------------------------------------------------------
# Every ELF file of every artefact as Debian's hardening-check sees it, and
# every PE file by the DllCharacteristics of its header.
#   - The control-flow check of hardening-check reads the IBT and SHSTK
#     marks of the ELF note, which the linker drops when any object lacks
#     them, as Debian 12's C start files (crti.o, crtn.o) do; forcing the
#     mark would claim for their _init what its code does not carry. That
#     -fcf-protection (and -fstack-protector-strong) reached every
#     compilation unit of the library and the tool is read from the debug
#     files instead (the compilers record their options there).
#   - A shared library is held to FORTIFY by its build options alone:
#     hardening-check wants at least one checked call (__memcpy_chk, ...),
#     and the library's copies have sizes that the compiler proves
#     or buffers whose size it cannot see, so none is left for run time.
#     The tool has checked calls and is held to them.
# hardened_elf FILE DEBUGFILE ARCH: FILE passes; DEBUGFILE names its units' options.
hardened_elf() {
  local file=$1 debugfile=$2 arch=$3 options=(--nocfprotection) units flags unhardened
  case "$file" in *.so*) options+=(--nofortify) ;; esac
  hardening-check "${options[@]}" "$file" >"$out/hardening.log" 2>&1 ||
    { cat "$out/hardening.log" >&2; return 1; }
  flags=(-fstack-protector-strong)
  [ "$arch" != x86_64 ] || flags+=(-fcf-protection)
  units=$(readelf --debug-dump=info "$debugfile" 2>/dev/null | awk '
    function value(line) { sub(/^[^:]*: /, "", line); sub(/^\([^)]*\): /, "", line); return line }
    /DW_TAG_compile_unit/ { if (name != "") print name "\t" producer; unit = 1; name = ""; producer = ""; next }
    /^ <1>/ { unit = 0 }
    unit && /DW_AT_producer/ { producer = value($0) }
    unit && /DW_AT_name/ { name = value($0) }
    END { if (name != "") print name "\t" producer }' | grep -E '^\./(src|tools)/')
  [ -n "$units" ] || { echo "$debugfile: no compilation unit of the library or the tool" >&2; return 1; }
  for flag in "${flags[@]}"; do
    unhardened=$(grep -vF -- " $flag" <<<"$units" | cut -f1)
    [ -z "$unhardened" ] || { echo "$file: built without $flag:"$'\n'"$unhardened" >&2; return 1; }
  done
}
# hardened_pe FILE: ASLR, DEP, and on x64 high-entropy ASLR.
hardened_pe() {
  local characteristics want=(DYNAMIC_BASE NX_COMPAT) flag
  characteristics=$(x86_64-w64-mingw32-objdump -p "$1" | sed -n '/^DllCharacteristics/,/^[A-Z]/p')
  grep -q 'PE32+' <<<"$(file -b "$1")" && want+=(HIGH_ENTROPY_VA)
  for flag in "${want[@]}"; do
    grep -qw "$flag" <<<"$characteristics" || { echo "$1: no $flag in DllCharacteristics" >&2; return 1; }
  done
}
# debug_file ELF DIR: the file of DIR/.build-id named by ELF's build id.
debug_file() {
  local id
  id=$(readelf -n "$1" | sed -n 's/^[[:space:]]*Build ID: \([0-9a-f]*\)$/\1/p')
  echo "$2/.build-id/${id:0:2}/${id:2}.debug"
}
step "hardening: every ELF file by hardening-check and its debug file, every PE file by its header"
checked=0
while IFS= read -r -d '' f; do
  case "$(file -b "$f")" in
    ELF*) grep -q 'ARM aarch64' <<<"$(file -b "$f")" && arch=aarch64 || arch=x86_64
          debug=$(debug_file "$f" "$unpacked/kestrova-$V-linux-$arch-debug")
          [ -f "$debug" ] || fail "${f#"$unpacked"/} has no debug file in kestrova-$V-linux-$arch-debug.tar.gz"
          hardened_elf "$f" "$debug" "$arch" || fail "${f#"$unpacked"/} is not hardened" ;;
    PE32*) hardened_pe "$f" || fail "${f#"$unpacked"/} is not hardened" ;;
    *) continue ;;
  esac
  checked=$((checked + 1))
done < <(find "$unpacked" -type f ! -name '*.debug' -print0)
echo "$checked binaries hardened"

# The check itself: the library and the tool built without the hardening,
# from the source archive, fail it.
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
listed=$(cd "$source_tree" && GIT_CEILING_DIRECTORIES=$out/source /usr/bin/python3 scripts/tree-files.py | tr '\0' '\n') ||
  fail "scripts/tree-files.py fails in the unpacked source archive"
[ "$listed" = "$(tree_files)" ] ||
  fail "in the unpacked source archive scripts/tree-files.py lists other files than the commit's:"$'\n'"$(diff <(echo "$listed") <(tree_files) | head -20)"
grep -Eq 'Test +#[0-9]+: licence_lines \.+ +Passed' "$out/source-build.log" ||
  fail "the source archive's tests did not run licence_lines"
echo "scripts/tree-files.py: the commit's $(wc -l <<<"$listed") files; licence_lines passed"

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

step "hardening check: an unhardened build fails it"
cmake -S "$source_tree" -B "$out/unhardened" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVA_HARDEN=OFF \
  -DKESTROVA_BUILD_TESTS=OFF -DKESTROVA_BUILD_BENCH=OFF >"$out/unhardened.log" 2>&1 &&
  cmake --build "$out/unhardened" -j"$JOBS" >>"$out/unhardened.log" 2>&1 ||
  { cat "$out/unhardened.log" >&2; fail "the unhardened build failed"; }
for f in "$out/unhardened/libkestrova.so.$(sed -n 's/^#define KESTROVA_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\)$/\2/p' include/kestrova.h | paste -sd.)" \
         "$out/unhardened/tools/kestrova"; do
  if hardened_elf "$f" "$f" x86_64 2>"$out/unhardened-check.log"; then
    fail "the hardening check passed $f, built without hardening"
  fi
  echo "unhardened ${f#"$out"/} fails:"
  grep -E '^ [A-Za-z -]*: no' "$out/unhardened-check.log" | grep -v '(ignored)' | sed 's/^/  /'
  grep -Eq '^ (Stack protected|Immediate binding): no' "$out/unhardened-check.log" ||
    fail "the unhardened $f failed the check without naming the stack protector and immediate binding"
done
# A PE file linked without ASLR and DEP.
x86_64-w64-mingw32-gcc-posix -I"$unpacked/kestrova-$V-windows-x64/include" -o "$out/unhardened.exe" \
  tests/consumer/consumer.c -Wl,--disable-dynamicbase,--disable-nxcompat,--disable-high-entropy-va \
  -L"$unpacked/kestrova-$V-windows-x64/lib" -lkestrova
if hardened_pe "$out/unhardened.exe" 2>"$out/unhardened-pe.log"; then
  fail "the hardening check passed an executable linked without ASLR and DEP"
fi
echo "unhardened.exe fails: $(cat "$out/unhardened-pe.log")"

# --- Debug files ------------------------------------------------------------
declare -A pe_tools=([windows-x64]=x86_64-w64-mingw32- [windows-x86]=i686-w64-mingw32-)
step "debug files: gdb finds the released library's source lines by its build id"
for arch in x86_64 aarch64; do
  dbg=$unpacked/kestrova-$V-linux-$arch-debug
  for f in "$unpacked/kestrova-$V-linux-$arch/bin/kestrova" "$unpacked/kestrova-$V-linux-$arch/lib/$so"; do
    [ -f "$(debug_file "$f" "$dbg")" ] || fail "kestrova-$V-linux-$arch-debug.tar.gz has no debug file of ${f#"$unpacked"/}"
  done
done
line=$(cd "$out" && gdb -batch -nx -iex "set debug-file-directory $unpacked/kestrova-$V-linux-x86_64-debug" \
  -ex 'info line Kestrova_GetParamForServer' "$unpacked/kestrova-$V-linux-x86_64/lib/$so" 2>&1 | tail -1)
grep -q '^Line [0-9]* of "\./src/api/exports\.cpp"' <<<"$line" ||
  fail "gdb with the debug files says: $line"
echo "gdb: $line"
nodebug=$(cd "$out" && gdb -batch -nx -ex 'info line Kestrova_GetParamForServer' \
  "$unpacked/kestrova-$V-linux-x86_64/lib/$so" 2>&1 | tail -1)
grep -q 'No line number information' <<<"$nodebug" || fail "gdb without the debug files says: $nodebug"
for platform in windows-x64 windows-x86; do
  for f in kestrova.dll kestrova.exe; do
    pe=$unpacked/kestrova-$V-$platform/bin/$f
    kept=$unpacked/kestrova-$V-$platform-debug/bin/$f.debug
    [ -f "$kept" ] || fail "kestrova-$V-$platform-debug.zip lacks bin/$f.debug"
    # The .gnu_debuglink section: the debug file's name, padding, and the
    # CRC-32 of that file, which gdb checks before it takes the file.
    "${pe_tools[$platform]}objcopy" --dump-section .gnu_debuglink="$out/debuglink" "$pe" "$out/debuglink-discard" ||
      fail "$platform: bin/$f has no .gnu_debuglink"
    "$python" - "$out/debuglink" "$kept" "$f.debug" <<'EOF' || fail "$platform: bin/$f does not name its debug file"
import struct, sys, zlib
link = open(sys.argv[1], "rb").read()
name = link.split(b"\0", 1)[0].decode()
(crc,) = struct.unpack("<I", link[-4:])
assert name == sys.argv[3], name
assert crc == zlib.crc32(open(sys.argv[2], "rb").read()), "CRC"
EOF
    "${pe_tools[$platform]}objdump" -h "$kept" | grep -q '\.debug_info' || fail "$platform: bin/$f.debug has no DWARF"
  done
done

# --- The tarballs ---------------------------------------------------------
# one_top ARCHIVE NAME: every entry of the archive lies in the folder NAME.
one_top() {
  local tops
  case "$1" in
    *.tar.gz) tops=$(tar -tzf "$1" | cut -d/ -f1 | sort -u) ;;
    *.zip) tops=$(unzip -Z1 "$1" | cut -d/ -f1 | sort -u) ;;
  esac
  [ "$tops" = "$2" ] || fail "$(basename "$1") has the top folders '$tops', not $2"
}
for platform in linux-x86_64 linux-aarch64; do
  top=kestrova-$V-$platform
  step "tarball $top.tar.gz: unpacked, moved, used"
  one_top "$rel/$top.tar.gz" "$top"
  t=$out/tarball-$platform
  mkdir -p "$t/unpacked-here"
  tar -C "$t/unpacked-here" -xzf "$rel/$top.tar.gz"
  # Moved whole, somewhere else, after unpacking.
  mv "$t/unpacked-here/$top" "$t/moved"
  prefix=$t/moved
  for f in bin/kestrova "lib/$so" "lib/libkestrova.so.$major" lib/libkestrova.so include/kestrova.h \
           lib/cmake/kestrova/kestrovaConfig.cmake lib/cmake/kestrova/kestrovaConfigVersion.cmake \
           lib/pkgconfig/kestrova.pc share/man/man1/kestrova.1.gz LICENSE REQUIREMENTS \
           share/doc/kestrova/system-information.md share/doc/kestrova/models.md; do
    [ -e "$prefix/$f" ] || fail "$top lacks $f"
  done
  cmp -s "$prefix/share/doc/kestrova/models.md" docs/models.md || fail "$top: share/doc/kestrova/models.md is not docs/models.md"
  # REQUIREMENTS names what each binary needs, as its version needs say
  # (held to them and to docs/downloading.md's table above), with the glibc first.
  for f in "lib/$so" bin/kestrova; do
    needed=$(objdump -T "$prefix/$f" | grep -o 'GLIBC_2\.[0-9]*' | sed 's/GLIBC_//' | sort -t. -k2n | tail -1)
    grep -Eq "^  $f +glibc $needed or later \(GLIBC_$needed\)" "$prefix/REQUIREMENTS" ||
      fail "$top: REQUIREMENTS does not say that $f needs glibc $needed:"$'\n'"$(cat "$prefix/REQUIREMENTS")"
  done
  sed -n '2,$p' "$prefix/REQUIREMENTS"
  [ "$(readlink "$prefix/lib/libkestrova.so.$major")" = "$so" ] || fail "$top: libkestrova.so.$major is not a link to $so"
  [ "$(readlink "$prefix/lib/libkestrova.so")" = "libkestrova.so.$major" ] || fail "$top: libkestrova.so is not a link"
  grep -qF 'Library runpath: [$ORIGIN/../lib]' <<<"$(readelf -d "$prefix/bin/kestrova")" ||
    fail "$top: bin/kestrova has no run path \$ORIGIN/../lib"
  if [ "$platform" = linux-x86_64 ]; then
    run=()
    cc=cc
  else
    run=(qemu-aarch64 -L /usr/aarch64-linux-gnu)
    cc=aarch64-linux-gnu-gcc
  fi
  [ "$("${run[@]}" "$prefix/bin/kestrova" --version)" = "kestrova $V" ] ||
    fail "$top: bin/kestrova does not run from the moved tree"
  [ "$("${run[@]}" "$prefix/bin/kestrova" map QN5463-ABCDEFGH)" = "QN5463-ABCD" ] ||
    fail "$top: bin/kestrova map"

  # pkg-config finds the tree where it now is.
  export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
  [ "$(pkg-config --modversion kestrova)" = "$V" ] || fail "$top: kestrova.pc has the wrong version"
  [ "$(readlink -f "$(pkg-config --variable=includedir kestrova)")" = "$prefix/include" ] ||
    fail "$top: kestrova.pc names $(pkg-config --variable=includedir kestrova), not the moved tree"
  mkdir -p "$t/consumer-pc"
  make -s -C tests/consumer CC="$cc" OUT="$t/consumer-pc" >"$t/consumer-pc.log" 2>&1 ||
    { cat "$t/consumer-pc.log" >&2; fail "$top: the pkg-config consumer does not build"; }
  if [ "$platform" = linux-x86_64 ]; then
    LD_LIBRARY_PATH=$(pkg-config --variable=libdir kestrova) "$t/consumer-pc/consumer" >/dev/null
  else
    "${run[@]}" -E LD_LIBRARY_PATH="$(pkg-config --variable=libdir kestrova)" "$t/consumer-pc/consumer" >/dev/null
  fi
  unset PKG_CONFIG_PATH

  # find_package(kestrova 4.2 CONFIG) through CMAKE_PREFIX_PATH. On x86_64
  # the consumer is built and run; the aarch64 tree is a foreign one, whose
  # package a cross build reads the same way.
  if [ "$platform" = linux-x86_64 ]; then
    cmake -S tests/consumer -B "$t/consumer-cmake" -DCMAKE_PREFIX_PATH="$prefix" >"$t/consumer-cmake.log" 2>&1 &&
      cmake --build "$t/consumer-cmake" >>"$t/consumer-cmake.log" 2>&1 ||
      { cat "$t/consumer-cmake.log" >&2; fail "$top: the find_package consumer does not build"; }
    "$t/consumer-cmake/consumer" >/dev/null
    grep -qF "$prefix/lib/libkestrova.so.$major" <<<"$(ldd "$t/consumer-cmake/consumer")" ||
      fail "$top: the find_package consumer does not load the tree's library"
  else
    cmake -S tests/consumer -B "$t/consumer-cmake" \
      --toolchain "$root/cmake/toolchains/aarch64-linux-gnu.cmake" \
      -Dkestrova_DIR="$prefix/lib/cmake/kestrova" >"$t/consumer-cmake.log" 2>&1 &&
      cmake --build "$t/consumer-cmake" >>"$t/consumer-cmake.log" 2>&1 ||
      { cat "$t/consumer-cmake.log" >&2; fail "$top: the cross-built find_package consumer does not build"; }
    "${run[@]}" "$t/consumer-cmake/consumer" >/dev/null
    # A build for this machine refuses the foreign package at find_package,
    # naming its processor, rather than taking it and failing at link.
    if cmake -S tests/consumer -B "$t/consumer-foreign" -DCMAKE_PREFIX_PATH="$prefix" \
      >"$t/consumer-foreign.log" 2>&1; then
      fail "$top: a configure for $(uname -m) takes the aarch64 CMake package"
    fi
    grep -qF "version: $V (aarch64)" "$t/consumer-foreign.log" ||
      { cat "$t/consumer-foreign.log" >&2; fail "$top: the refused CMake package is not named as aarch64's"; }
  fi
  mv "$t/moved" "$t/moved-again"
  [ "$("${run[@]}" "$t/moved-again/bin/kestrova" --version)" = "kestrova $V" ] ||
    fail "$top: bin/kestrova does not run after a second move"
done

# --- The Windows ZIPs -------------------------------------------------------
step "Wine prefix"
export WINEPREFIX=$out/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot -i >/dev/null 2>&1
for platform in windows-x64 windows-x86; do
  top=kestrova-$V-$platform
  step "ZIP $top.zip: a MinGW host, an MSVC-linked host and the tool under Wine"
  one_top "$rel/$top.zip" "$top"
  z=$out/zip-$platform
  mkdir -p "$z"
  unzip -q "$rel/$top.zip" -d "$z"
  tree=$z/$top
  listing=$(cd "$tree" && find . -type f | sed 's|^\./||' | sort)
  want="LICENSE
bin/kestrova.dll
bin/kestrova.exe
include/kestrova.h
lib/cmake/kestrova/kestrovaConfig.cmake
lib/cmake/kestrova/kestrovaConfigVersion.cmake
lib/cmake/kestrova/kestrovaTargets-relwithdebinfo.cmake
lib/cmake/kestrova/kestrovaTargets.cmake
lib/kestrova.def
lib/kestrova.lib
lib/libkestrova.dll.a
lib/pkgconfig/kestrova.pc"
  [ "$listing" = "$want" ] || fail "$top holds"$'\n'"$listing"
  if [ "$platform" = windows-x64 ]; then
    triple=x86_64-w64-mingw32 bits=64 wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
  else
    triple=i686-w64-mingw32 bits=32 wine=wine
  fi
  # Only system DLLs: what any Windows has, and the tool's kestrova.dll.
  for pe in bin/kestrova.dll bin/kestrova.exe; do
    imports=$("$triple-objdump" -p "$tree/$pe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort | paste -sd' ')
    echo "$pe imports: $imports"
    for dll in $imports; do
      case "$dll" in
        kernel32.dll | msvcrt.dll | advapi32.dll | user32.dll | ntdll.dll) ;;
        kestrova.dll) [ "$pe" = bin/kestrova.exe ] || fail "$top: $pe imports itself" ;;
        *) fail "$top: $pe imports $dll, which is no system DLL" ;;
      esac
    done
  done
  # The MSVC import library names the nine exports, each imported by the
  # DLL's plain export name; on x86 the names a caller asks for are the
  # stdcall ones (Name@N).
  names=$(llvm-nm-14 "$tree/lib/kestrova.lib" 2>/dev/null | awk '$2 == "T" {print $3}' | sort)
  exports=$(sed -n 's/^[[:space:]]*\(Kestrova_[A-Za-z]*\)\(@[0-9]*\)\{0,1\} @[0-9]*.*/\1\2/p' "$tree/lib/kestrova.def" | sort)
  [ "$(wc -l <<<"$exports")" -eq 9 ] || fail "$top: lib/kestrova.def names $(wc -l <<<"$exports") exports, not nine"
  if [ "$bits" = 32 ]; then decorated=$(sed 's/^/_/' <<<"$exports"); else decorated=$exports; fi
  want_names=$( (cat <<<"$decorated"; sed 's/^/__imp_/' <<<"$decorated") | sort)
  [ "$names" = "$want_names" ] || fail "$top: kestrova.lib names"$'\n'"$names"$'\n'"not"$'\n'"$want_names"
  mkdir -p "$z/msvc-host"
  cp "$tree/bin/kestrova.dll" "$z/msvc-host/"
  cmake -DBITS=$bits -DCLANG=clang -DLLD_LINK="$(command -v lld-link || echo /usr/lib/llvm-14/bin/lld-link)" \
    -DSOURCE="$root/tests/win32/msvc_link_test.c" -DINCLUDE_DIR="$tree/include" \
    -DIMPORT_LIBRARY="$tree/lib/kestrova.lib" -DDLL="$z/msvc-host/kestrova.dll" \
    -DWORK_DIR="$z/msvc-obj" -DEMULATOR="$wine" -P "$root/tests/win32/check_msvc_link.cmake"
  # A MinGW host through lib/libkestrova.dll.a, run with the ZIP's DLL
  # beside it.
  mkdir -p "$z/mingw-host"
  "$triple-gcc-posix" -std=c99 -Wall -Wextra -Wpedantic -Werror -I"$tree/include" \
    -o "$z/mingw-host/consumer.exe" tests/consumer/consumer.c -L"$tree/lib" -lkestrova
  cp "$tree/bin/kestrova.dll" "$z/mingw-host/"
  (cd "$z/mingw-host" && "$wine" consumer.exe >/dev/null) || fail "$top: the MinGW host fails under Wine"
  grep -qi 'DLL Name: kestrova.dll' <<<"$("$triple-objdump" -p "$z/mingw-host/consumer.exe")" ||
    fail "$top: the MinGW host does not import kestrova.dll"
  printed=$(cd "$tree/bin" && "$wine" kestrova.exe version | tr -d '\r')
  grep -qF "$V" <<<"$printed" || fail "$top: bin/kestrova.exe version printed:"$'\n'"$printed"
  echo "$top: bin/kestrova.exe version: $(head -1 <<<"$printed")"
done

# --- The wheels -------------------------------------------------------------
step "wheels: RECORD, WHEEL and the tag of the file name"
"$python" - "$rel" <<'EOF'
import base64, csv, hashlib, io, pathlib, sys, zipfile
for path in sorted(pathlib.Path(sys.argv[1]).glob("*.whl")):
    name, version, python, abi, platform = path.stem.split("-")
    with zipfile.ZipFile(path) as wheel:
        info = f"{name}-{version}.dist-info"
        fields = dict(line.split(": ", 1) for line in wheel.read(f"{info}/WHEEL").decode().splitlines() if ": " in line)
        assert fields["Root-Is-Purelib"] == "false", (path.name, fields)
        assert fields["Tag"] == f"{python}-{abi}-{platform}", (path.name, fields)
        rows = list(csv.reader(io.StringIO(wheel.read(f"{info}/RECORD").decode())))
        assert sorted(r[0] for r in rows) == sorted(wheel.namelist()), path.name
        for entry, digest, size in rows:
            if entry == f"{info}/RECORD":
                continue
            data = wheel.read(entry)
            want = "sha256=" + base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
            assert (digest, size) == (want, str(len(data))), (path.name, entry)
        native = [n for n in wheel.namelist() if n in ("kestrova/libkestrova.so.4", "kestrova/kestrova.dll")]
        assert len(native) == 1, (path.name, native)
        print(f"{path.name}: {len(rows)} files, RECORD right, {native[0]}")
EOF

step "wheels: their metadata, as pip and twine read it"
twine --no-color check --strict "$rel"/*.whl
"$python" - "$rel" <<'EOF'
import email.parser, pathlib, sys, zipfile
for path in sorted(pathlib.Path(sys.argv[1]).glob("*.whl")):
    name, version = path.stem.split("-")[:2]
    with zipfile.ZipFile(path) as wheel:
        info = f"{name}-{version}.dist-info"
        meta = email.parser.Parser().parsestr(wheel.read(f"{info}/METADATA").decode())
        assert meta["License"] == "MIT", (path.name, meta["License"])
        assert "License :: OSI Approved :: MIT License" in meta.get_all("Classifier"), path.name
        assert meta["License-File"] == "LICENSE", (path.name, meta["License-File"])
        assert wheel.read(f"{info}/LICENSE").startswith(b"MIT License"), path.name
        assert meta["Author-email"] == "The kestrova authors <maintainers@kestrova.invalid>", meta["Author-email"]
        body = meta.get_payload()
        # The description is the one written for pip, not the source tree's
        # README with its build commands.
        assert "This wheel carries the native library" in body and "cmake" not in body, path.name
        assert meta["Description-Content-Type"] == "text/markdown", path.name
print("wheels: License MIT with LICENSE, the authors, the description for pip")
EOF

step "the x86_64 wheel in a fresh virtual environment, with no other kestrova on the machine"
venv=$out/venv
"$python" -m venv "$venv"
"$venv/bin/python" -m pip install -q --no-index "$rel/kestrova-$V-py3-none-$tag_x86_64.whl"
# From a folder of its own, so that only the installed package can answer;
# the smoke test is the binding's own.
mkdir -p "$out/elsewhere"
cp bindings/python/examples/smoke.py "$out/elsewhere/"
(cd "$out/elsewhere" && "$venv/bin/python" smoke.py)
site=$("$venv/bin/python" -c 'import sysconfig; print(sysconfig.get_paths()["platlib"])')
shown=$("$venv/bin/pip" show kestrova)
grep -qx 'License: MIT' <<<"$shown" && grep -qx 'Author-email: The kestrova authors <maintainers@kestrova.invalid>' <<<"$shown" ||
  fail "pip show kestrova says:"$'\n'"$shown"
loaded=$(cd "$out/elsewhere" && "$venv/bin/python" -c 'import kestrova.native as n; print(n.lib._name)')
[ "$loaded" = "$site/kestrova/libkestrova.so.$major" ] || fail "the wheel's binding loaded $loaded, not its own library"
# KESTROVA_LIBRARY still decides when it is set.
other=$out/tarball-linux-x86_64/moved-again/lib/libkestrova.so.$major
loaded=$(cd "$out/elsewhere" && KESTROVA_LIBRARY=$other "$venv/bin/python" -c 'import kestrova.native as n; print(n.lib._name)')
[ "$loaded" = "$other" ] || fail "with KESTROVA_LIBRARY set the binding loaded $loaded"
# Without the bundled library, the error names every place it tried.
mv "$site/kestrova/libkestrova.so.$major" "$out/bundled-aside"
if message=$(cd "$out/elsewhere" && "$venv/bin/python" -c 'import kestrova' 2>&1); then
  fail "import kestrova succeeded with no library anywhere"
fi
mv "$out/bundled-aside" "$site/kestrova/libkestrova.so.$major"
grep -q "LibraryNotFoundError" <<<"$message" && grep -qF "libkestrova.so.$major" <<<"$message" ||
  fail "with no library the import says:"$'\n'"$message"
echo "no library: $(grep LibraryNotFoundError <<<"$message" | tail -1)"
# The other wheels hold their platform's library; no Python of theirs runs
# here.
for whl in "$tag_aarch64:aarch64:ARM aarch64" "win_amd64:windows-x64:x86-64" "win32:windows-x86:Intel 80386"; do
  IFS=: read -r tag _ kind <<<"$whl"
  dir=$unpacked/kestrova-$V-py3-none-$tag.whl/kestrova
  grep -q "$kind" <<<"$(file -b "$dir"/libkestrova.so.* "$dir"/kestrova.dll 2>/dev/null)" ||
    fail "the $tag wheel's library is not $kind"
done

# --- The NuGet package --------------------------------------------------------
step "NuGet package: what dotnet pack wrote, and the package used as a .NET developer would"
# Its native libraries are the other artefacts' (above); here its files and
# nuspec, then new projects outside the tree that restore it from the
# release's folder: a console program, Native AOT, .NET Framework under mono.
bash bindings/dotnet/check-package.sh "$rel/Kestrova.$V.nupkg"
bash bindings/dotnet/consumers.sh "$rel" "$out/dotnet-consumers"

# --- The Debian packages ------------------------------------------------------
step "Debian packages: names, versions and files, unpacked (not installed)"
arch=$(dpkg --print-architecture)
for a in amd64 arm64; do
  for p in "libkestrova$major" libkestrova-dev kestrova-tools; do
    [ "$(dpkg-deb -f "$rel/${p}_$V-1_$a.deb" Package Version Architecture)" = \
      "Package: $p"$'\n'"Version: $V-1"$'\n'"Architecture: $a" ] ||
      fail "${p}_$V-1_$a.deb is not package $p, version $V-1, of $a"
  done
done
grep -q 'ARM aarch64' <<<"$(file -b "$unpacked/kestrova-tools_$V-1_arm64.deb/usr/bin/kestrova")" ||
  fail "the arm64 tools package's kestrova is not a 64-bit ARM program"
[ "$("${run_aarch64[@]}" -E LD_LIBRARY_PATH="$unpacked/libkestrova${major}_$V-1_arm64.deb/usr/lib/aarch64-linux-gnu" \
      "$unpacked/kestrova-tools_$V-1_arm64.deb/usr/bin/kestrova" --version)" = "kestrova $V" ] ||
  fail "the arm64 packaged tool does not run against the arm64 packaged library"
# Each package's dependencies on the C and C++ runtimes are those that its
# own binaries' version needs give: on amd64 dpkg-shlibdeps wrote them (and
# the packaging stage holds that reading to dpkg-shlibdeps), on arm64 the
# release read them from the cross-built binaries (scripts/release/needs.py
# depends).
for a in amd64 arm64; do
  case "$a" in amd64) triplet=x86_64-linux-gnu ;; arm64) triplet=aarch64-linux-gnu ;; esac
  for pair in "libkestrova$major:usr/lib/$triplet/$so:" "kestrova-tools:usr/bin/kestrova:libkestrova$major (= $V-1), "; do
    IFS=: read -r p file own <<<"$pair"
    want=$own$("$python" "$needs" depends "$unpacked/${p}_$V-1_$a.deb/$file" --skip libkestrova)
    [ "$(dpkg-deb -f "$rel/${p}_$V-1_$a.deb" Depends)" = "$want" ] ||
      fail "${p}_$V-1_$a.deb depends on '$(dpkg-deb -f "$rel/${p}_$V-1_$a.deb" Depends)'; its $file needs '$want'"
  done
  echo "$a: kestrova-tools depends on $(dpkg-deb -f "$rel/kestrova-tools_$V-1_$a.deb" Depends)"
done
# That reading is the binary's own: an aarch64 library that needs GCC 12's
# libstdc++ (the standard library's bounds checks) depends on it, where the
# amd64 tool's would say GCC 11's.
printf '%s\n' '#include <array>' '#include <cstddef>' \
  'extern "C" int Kestrova_Probe(std::size_t i) { static std::array<int, 4> a{1, 2, 3, 4}; return a[i]; }' \
  >"$out/depends-probe.cpp"
aarch64-linux-gnu-g++ -O2 -shared -fPIC -D_GLIBCXX_ASSERTIONS -o "$out/depends-probe.so" "$out/depends-probe.cpp"
probe_depends=$("$python" "$needs" depends "$out/depends-probe.so")
grep -q 'libstdc++6 (>= 12)' <<<"$probe_depends" ||
  fail "an aarch64 library that needs GLIBCXX_3.4.30 gives the dependencies '$probe_depends'"
echo "an aarch64 probe that needs GLIBCXX_3.4.30: $probe_depends"
# The library and its development files are Multi-Arch: same, and install
# for amd64 and arm64 side by side: each file that both architectures'
# packages hold is the same bytes in both, and dpkg unpacks all four into
# one root (a scratch database of its own; nothing is configured, so no
# maintainer script runs).
for p in "libkestrova$major" libkestrova-dev kestrova-tools; do
  want=same
  [ "$p" != kestrova-tools ] || want=no
  for a in amd64 arm64; do
    [ "$(dpkg-deb -f "$rel/${p}_$V-1_$a.deb" Multi-Arch)" = "$want" ] ||
      fail "${p}_$V-1_$a.deb is Multi-Arch: $(dpkg-deb -f "$rel/${p}_$V-1_$a.deb" Multi-Arch), not $want"
  done
done
for p in "libkestrova$major" libkestrova-dev; do
  shared=$(comm -12 <(cd "$unpacked/${p}_$V-1_amd64.deb" && find . -type f | sort) \
                    <(cd "$unpacked/${p}_$V-1_arm64.deb" && find . -type f | sort))
  for f in $shared; do
    cmp -s "$unpacked/${p}_$V-1_amd64.deb/$f" "$unpacked/${p}_$V-1_arm64.deb/$f" ||
      fail "$p: ${f#./} differs between amd64 and arm64, which Multi-Arch: same forbids"
  done
done
side=$out/multiarch-root
mkdir -p "$side/var/lib/dpkg/info" "$side/var/lib/dpkg/updates"
: >"$side/var/lib/dpkg/status"
dpkg --root="$side" --add-architecture arm64
dpkg --root="$side" --force-depends --unpack \
  "$rel/libkestrova${major}_$V-1_amd64.deb" "$rel/libkestrova-dev_$V-1_amd64.deb" \
  "$rel/libkestrova${major}_$V-1_arm64.deb" "$rel/libkestrova-dev_$V-1_arm64.deb" >"$side.log" 2>&1 ||
  { cat "$side.log" >&2; fail "dpkg does not unpack the amd64 and arm64 library packages side by side"; }
unpacked_both=$(dpkg-query --root="$side" -W -f='${Package}:${Architecture} ${db:Status-Abbrev}\n' | sort | paste -sd' ')
[ "$unpacked_both" = "libkestrova-dev:amd64 iU  libkestrova-dev:arm64 iU  libkestrova$major:amd64 iU  libkestrova$major:arm64 iU " ] ||
  fail "dpkg holds after unpacking both architectures: $unpacked_both"
for a in x86_64 aarch64; do
  [ -f "$side/usr/lib/$a-linux-gnu/$so" ] && [ -L "$side/usr/lib/$a-linux-gnu/libkestrova.so" ] ||
    fail "the side-by-side root lacks the $a library or its link"
done
echo "amd64 and arm64 side by side: $unpacked_both"
# The symbols file of each runtime package, as the packaging stage holds
# its own build's.
for a in amd64 arm64; do
  dpkg-deb --ctrl-tarfile "$rel/libkestrova${major}_$V-1_$a.deb" | tar -xO ./symbols >"$out/symbols-$a"
  grep -qx "libkestrova.so.$major libkestrova$major #MINVER#" "$out/symbols-$a" &&
    [ "$(grep -c '^ Kestrova_[A-Za-z]*@Base ' "$out/symbols-$a")" = 9 ] ||
    fail "libkestrova${major}_$V-1_$a.deb has no symbols file of the nine exports"
done
# lintian as the packaging stage holds its own build to it: no error, no
# warning but the one it accepts, for the reason given there.
lintian --display-info "$rel"/*.deb 2>&1 | grep -v '^running with root privileges' >"$out/lintian.txt" || true
unexpected=$(awk '/^E: / || (/^W: / && $3 != "initial-upload-closes-no-bugs") || $3 ~ /^hardening-/' "$out/lintian.txt")
[ -z "$unexpected" ] || fail "lintian:"$'\n'"$unexpected"
debroot=$out/deb-root
for p in "$rel"/*_"$arch".deb; do dpkg-deb -x "$p" "$debroot"; done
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

# The tools package carries the browser page, the same files as the ZIP's.
step "the browser page: the ZIP's files, and the same in the tools package"
webzip=$out/web-zip
mkdir -p "$webzip"
unzip -q "$rel/kestrova-$V-web.zip" -d "$webzip"
[ -f "$webzip/kestrova-$V-web/index.html" ] || fail "kestrova-$V-web.zip holds no kestrova-$V-web/index.html"
cmp -s "$webzip/kestrova-$V-web/LICENSE" LICENSE || fail "the web ZIP does not carry the LICENSE"
diff -r -x LICENSE "$webzip/kestrova-$V-web" "$debroot/usr/share/kestrova/web" ||
  fail "the tools package's share/kestrova/web is not the web ZIP's page"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
[ "$(LD_LIBRARY_PATH=$debroot/usr/lib/$multiarch "$debroot/usr/bin/kestrova" --version)" = "kestrova $V" ] ||
  fail "the packaged tool does not run against the packaged library"

# --- The npm package ----------------------------------------------------------
step "npm package: its files and package.json (docs/downloading.md's commands install and run it)"
pkg=$unpacked/kestrova-$npmV.tgz/package
[ "$(cd "$pkg" && find . -type f | sed 's|^\./||' | sort | paste -sd' ')" = \
  "LICENSE README.md browser.js kestrova.d.ts kestrova.js kestrova.wasm node.cjs node.js package.json" ] ||
  fail "kestrova-$npmV.tgz holds $(cd "$pkg" && find . -type f | sort | paste -sd' ')"
node -e '
const p = require(process.argv[1]);
if (p.name !== "kestrova" || p.version !== process.argv[2] || p.type !== "module") throw new Error(JSON.stringify(p));
if (p.dependencies || p.optionalDependencies || p.peerDependencies) throw new Error("the package has dependencies");
if (!p.engines || !p.engines.node) throw new Error("the package names no Node.js versions");' "$pkg/package.json" "$npmV" ||
  fail "kestrova-$npmV.tgz: package.json is not kestrova $npmV without dependencies"
echo "kestrova-$npmV.tgz: $(stat -c %s "$rel/kestrova-$npmV.tgz") bytes packed, $(cat "$pkg"/* | wc -c) bytes unpacked"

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
echo "release stage: all checks passed"
