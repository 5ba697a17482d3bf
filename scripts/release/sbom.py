# SPDX-License-Identifier: MIT
"""The release's bill of materials, a CycloneDX 1.6 JSON document.

    sbom.py --release DIR --version V --work DIR --wasm-build DIR --output FILE

Lists each file of the release folder DIR (each file that SHA256SUMS lists)
with its SHA-256 and, inside it, the components it carries: the library,
the tool, the Python and .NET bindings, the C++ runtime that the Windows
builds link in statically, and the page's WebAssembly, each with its own
SHA-256 where it is one file, its licence, and the compiler that built it
(read from each build tree's CMake compiler record). The document's bytes
depend on the release's files and SOURCE_DATE_EPOCH alone: its serial
number is derived from the artefacts' hashes.
"""

import argparse
import base64
import glob
import hashlib
import io
import json
import os
import re
import subprocess
import sys
import tarfile
import time
import uuid
import zipfile
from typing import Dict, Iterator, List, Optional, Tuple

MIT = [{"license": {"id": "MIT"}}]
# The GCC runtime libraries (libstdc++, libgcc) that MinGW-w64 links into a
# -static program, and MinGW-w64's winpthreads, whose copying file is the
# MIT licence with parts under BSD-3-Clause.
GCC_RUNTIME = [{"expression": "GPL-3.0-or-later WITH GCC-exception-3.1"}]
WINPTHREADS = [{"expression": "MIT AND BSD-3-Clause"}]

# A WebAssembly module as base64 text: its magic bytes "\0asm" begin it.
WASM_IN_TEXT = re.compile(rb'"(AGFzbQ[A-Za-z0-9+/]*={0,2})"')

# Which build tree's compiler made each platform's binaries.
BUILDS = {"linux-x86_64": "linux-x86_64", "linux-aarch64": "linux-aarch64",
          "windows-x64": "windows-x64", "windows-x86": "windows-x86"}


def sha256(data: bytes) -> str:
    return hashlib.sha256(data).hexdigest()


def compiler(build: str) -> Tuple[str, str, str]:
    """(id, version, path) of a build tree's C++ compiler."""
    record = glob.glob(os.path.join(build, "CMakeFiles", "*", "CMakeCXXCompiler.cmake"))
    if len(record) != 1:
        sys.exit(f"sbom: no single compiler record in {build}")
    text = open(record[0]).read()
    value = lambda key: re.search(rf'set\({key} "([^"]*)"\)', text).group(1)
    return value("CMAKE_CXX_COMPILER_ID"), value("CMAKE_CXX_COMPILER_VERSION"), value("CMAKE_CXX_COMPILER")


def members(path: str) -> Iterator[Tuple[str, bytes]]:
    """(name, bytes) of each regular file inside an artefact."""
    name = os.path.basename(path)
    if name.endswith((".zip", ".whl", ".nupkg")):
        with zipfile.ZipFile(path) as archive:
            for info in archive.infolist():
                if not info.is_dir():
                    yield info.filename, archive.read(info)
    elif name.endswith((".tar.gz", ".tgz")):
        with tarfile.open(path) as archive:
            for info in archive.getmembers():
                if info.isreg():
                    yield info.name, archive.extractfile(info).read()
    elif name.endswith(".deb"):
        data = subprocess.run(["dpkg-deb", "--fsys-tarfile", path], check=True, capture_output=True).stdout
        with tarfile.open(fileobj=io.BytesIO(data)) as archive:
            for info in archive.getmembers():
                if info.isreg():
                    yield info.name, archive.extractfile(info).read()


def platform_of(artefact: str, member: str) -> Optional[str]:
    text = artefact + "/" + member
    # The Windows names first: "win_amd64" also holds "amd64".
    for key, platform in (("win-x64", "windows-x64"), ("win_amd64", "windows-x64"), ("windows-x64", "windows-x64"),
                          ("win-x86", "windows-x86"), ("win32", "windows-x86"), ("windows-x86", "windows-x86"),
                          ("aarch64", "linux-aarch64"), ("arm64", "linux-aarch64"), ("linux-x64", "linux-x86_64"),
                          ("x86_64", "linux-x86_64"), ("amd64", "linux-x86_64")):
        if key in text:
            return platform
    return None


class Bom:
    def __init__(self, version: str, work: str, wasm_build: str) -> None:
        self.version = version
        self.compilers: Dict[str, Tuple[str, str, str]] = {
            platform: compiler(os.path.join(work, build)) for platform, build in BUILDS.items()}
        self.compilers["wasm"] = compiler(wasm_build)

    def built_with(self, platform: str) -> List[Dict[str, str]]:
        cid, version, path = self.compilers[platform]
        return [{"name": "kestrova:compiler", "value": f"{os.path.basename(path)} ({cid} {version})"}]

    def binary(self, artefact: str, member: str, data: bytes) -> Optional[Dict]:
        """The component that an artefact's member is, if it is one."""
        base = os.path.basename(member)
        platform = platform_of(artefact, member)
        ref = f"{artefact}/{member}"
        common = {"bom-ref": ref, "version": self.version, "hashes": [{"alg": "SHA-256", "content": sha256(data)}],
                  "licenses": MIT}
        if re.fullmatch(r"libkestrova\.so(\.[0-9.]+)?|kestrova\.dll", base) and not member.endswith(".debug"):
            component = dict(common, type="library", name="kestrova", description=f"the library ({member})",
                             properties=self.built_with(platform))
        elif base in ("kestrova", "kestrova.exe") and "/bin/" in "/" + member:
            component = dict(common, type="application", name="kestrova-tool",
                             description=f"the kestrova tool ({member})", properties=self.built_with(platform))
        elif base == "Kestrova.Net.dll":
            return dict(common, type="library", name="Kestrova.Net", purl=f"pkg:nuget/Kestrova@{self.version}",
                        description="the .NET binding")
        elif base.endswith(".wasm") or (base.endswith(".js") and WASM_IN_TEXT.search(data)):
            # A module in a script of the page is there as base64 text.
            found = WASM_IN_TEXT.search(data)
            module = base64.b64decode(found.group(1)) if found else data
            if artefact.endswith(".tgz"):
                # The npm package's module: the library alone, in a file of its own.
                return dict(common, type="library", name="kestrova-wasm", description=f"the npm package's WebAssembly module ({member})",
                            properties=self.built_with("wasm"))
            return dict(common, type="library", name="kestrova-web", hashes=[{"alg": "SHA-256", "content": sha256(module)}],
                        description=f"the page's WebAssembly module ({member})", properties=self.built_with("wasm"))
        else:
            return None
        if platform.startswith("windows-"):
            # Linked in with -static: the GCC runtime and winpthreads.
            _, gcc_version, _ = self.compilers[platform]
            component["components"] = [
                {"type": "library", "bom-ref": f"{ref}#libstdc++", "name": "libstdc++", "version": gcc_version,
                 "description": "GCC's C++ runtime, linked in statically", "licenses": GCC_RUNTIME},
                {"type": "library", "bom-ref": f"{ref}#libgcc", "name": "libgcc", "version": gcc_version,
                 "description": "GCC's support library, linked in statically", "licenses": GCC_RUNTIME},
                {"type": "library", "bom-ref": f"{ref}#winpthreads", "name": "winpthreads",
                 "description": "MinGW-w64's POSIX threads, linked in statically", "licenses": WINPTHREADS}]
        return component

    def artefact(self, path: str) -> Dict:
        name = os.path.basename(path)
        data = open(path, "rb").read()
        inside = []
        if name.endswith(".whl"):
            inside.append({"type": "library", "bom-ref": f"{name}#binding", "name": "kestrova",
                           "version": self.version, "purl": f"pkg:pypi/kestrova@{self.version}",
                           "description": "the Python binding", "licenses": MIT})
        npm = re.fullmatch(r"kestrova-([0-9]+\.[0-9]+\.[0-9]+)\.tgz", name)
        if npm:
            inside.append({"type": "library", "bom-ref": f"{name}#binding", "name": "kestrova",
                           "version": npm.group(1), "purl": f"pkg:npm/kestrova@{npm.group(1)}",
                           "description": "the JavaScript module over the library's WebAssembly", "licenses": MIT})
        for member, content in members(path):
            component = self.binary(name, member, content)
            if component:
                inside.append(component)
        if name == f"kestrova-{self.version}.tar.gz":
            inside.append({"type": "library", "bom-ref": f"{name}#source", "name": "kestrova",
                           "version": self.version, "description": "the source of every component",
                           "licenses": MIT})
        component = {"type": "file", "bom-ref": name, "name": name, "version": self.version,
                     "hashes": [{"alg": "SHA-256", "content": sha256(data)}]}
        if inside:
            component["components"] = inside
        return component


def main() -> None:
    parser = argparse.ArgumentParser()
    for option in ("release", "version", "work", "wasm-build", "output"):
        parser.add_argument("--" + option, required=True)
    args = parser.parse_args()
    when = int(os.environ["SOURCE_DATE_EPOCH"])

    bom = Bom(args.version, args.work, args.wasm_build)
    files = sorted(f for f in os.listdir(args.release)
                   if os.path.isfile(os.path.join(args.release, f)) and not f.startswith("SHA256SUMS")
                   and os.path.join(args.release, f) != os.path.abspath(args.output))
    components = [bom.artefact(os.path.join(args.release, f)) for f in files]
    digest = sha256("".join(c["hashes"][0]["content"] for c in components).encode())
    tools = [{"type": "application", "name": os.path.basename(path), "version": version,
              "description": f"{cid} C++ compiler of the {platform} build"}
             for platform, (cid, version, path) in sorted(bom.compilers.items())]
    document = {
        "bomFormat": "CycloneDX",
        "specVersion": "1.6",
        "serialNumber": uuid.uuid5(uuid.NAMESPACE_URL, f"kestrova-{args.version}-{digest}").urn,
        "version": 1,
        "metadata": {
            "timestamp": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(when)),
            "tools": {"components": tools},
            "component": {"type": "library", "bom-ref": "kestrova", "name": "kestrova", "version": args.version,
                          "description": "Video device capability tables and system-information parser",
                          "licenses": MIT, "supplier": {"name": "The kestrova authors"}},
            "licenses": MIT,
        },
        "components": components,
        "dependencies": [{"ref": "kestrova", "dependsOn": [c["bom-ref"] for c in components]}],
    }
    with open(args.output, "w") as f:
        json.dump(document, f, indent=2, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
