# SPDX-License-Identifier: MIT
# The bill of materials, validated and read as a security team would.
# Sourced by scripts/stages/90-release.sh, in its shell: the release is in
# $rel, its files unpacked in $unpacked (from libraries.sh on), and fail
# and step are the stage's.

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
    assert {"kestrova", "kestrova-explain", "kestrova-tool"} <= inside(archive), (archive, inside(archive))
    if platform.startswith("windows"):
        assert {"libstdc++", "libgcc", "winpthreads"} <= nested(archive, "kestrova"), archive
        assert {"libstdc++", "libgcc", "winpthreads"} <= nested(archive, "kestrova-explain"), archive
        wheel = f"kestrova-{version}-py3-none-" + ("win_amd64" if platform == "windows-x64" else "win32") + ".whl"
        assert {"kestrova", "kestrova-explain"} <= inside(wheel), (wheel, inside(wheel))
    else:
        arch = "amd64" if platform == "linux-x86_64" else "arm64"
        assert inside(f"libkestrova-explain1_{version}-1_{arch}.deb") == {"kestrova-explain"}, arch
assert "kestrova-web" in inside(f"kestrova-{version}-web.zip")
assert {"kestrova", "kestrova-explain", "Kestrova.Net"} <= inside(f"Kestrova.{version}.nupkg")
explained = [c for c in files[f"Kestrova.{version}.nupkg"]["components"] if c["name"] == "kestrova-explain"]
assert len(explained) == 4, [c["bom-ref"] for c in explained]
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
