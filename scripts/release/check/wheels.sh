# SPDX-License-Identifier: MIT
# The wheels: their records, metadata and use in a fresh virtual environment.
# Sourced by scripts/stages/90-release.sh, in its shell: the release is in
# $rel, its files unpacked in $unpacked (from libraries.sh on), and fail
# and step are the stage's.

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
        # The library and the explanation library.
        native = sorted(n for n in wheel.namelist() if n.endswith((".so.4", ".so.1", ".so", ".dll")))
        want = ["kestrova/kestrova.dll", "kestrova/kestrova_explain.dll"] if platform.startswith("win") \
            else ["kestrova/libkestrova.so.4", "kestrova/libkestrova_explain.so.1"]
        assert native == want, (path.name, native)
        print(f"{path.name}: {len(rows)} files, RECORD right, {', '.join(native)}")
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
