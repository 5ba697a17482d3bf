# SPDX-License-Identifier: MIT
"""The release's bill of materials, a CycloneDX 1.6 JSON document.

    sbom.py --release DIR --files LIST --version V --work DIR --wasm-build DIR
            --wasm-links DIR --output FILE

Lists each file of the release folder DIR that the file LIST names (one
path in DIR a line: the files that SHA256SUMS lists, those of apt/ too)
with its SHA-256 and, inside it, the components it carries: the library,
the explanation library, the tool, the Python and .NET bindings, the C++ runtime that the Windows
builds link in statically, and the WebAssembly modules with the parts of
emscripten's runtime that they link, each with its own SHA-256 where it is
one file, its licence, and the compiler that built it (read from each build
tree's CMake compiler record). A component's SHA-256 is that of the file
as it ships: the page's module, which travels as base64 text inside
kestrova-tool-wasm.js, is that script, and the module's own SHA-256 is the
property kestrova:wasm-module-sha256. What each module links is read from
--wasm-links DIR: for each module (kestrova-web, kestrova-wasm) a file
NAME listing the archives that its link took members from. The document's
bytes depend on the release's files and SOURCE_DATE_EPOCH alone: its serial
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

# The archives of emscripten's runtime that a module's link may take
# members from: (name, description, licence). emscripten carries its own
# copies of LLVM's runtimes; its C library is musl with emscripten's own
# system layer, which emscripten licenses under MIT or NCSA. The project's
# own archives (libkestrova*.a) are the module's own code. An archive not
# named here stops the bill: its licence is to be read and written here
# first.
LLVM = "Apache-2.0 WITH LLVM-exception"
EMSCRIPTEN = "MIT OR NCSA"
WASM_RUNTIME = {
    "libc.a": ("libc", "emscripten's C library: musl, with emscripten's system layer", f"MIT AND ({EMSCRIPTEN})"),
    "libdlmalloc.a": ("dlmalloc", "the memory allocator, Doug Lea's malloc", "CC0-1.0"),
    "libcompiler_rt.a": ("compiler-rt", "LLVM's compiler runtime", LLVM),
    "libc++-except.a": ("libc++", "LLVM's C++ standard library", LLVM),
    "libc++-noexcept.a": ("libc++", "LLVM's C++ standard library", LLVM),
    "libc++abi-except.a": ("libc++abi", "LLVM's C++ ABI library (exceptions, RTTI)", LLVM),
    "libc++abi-noexcept.a": ("libc++abi", "LLVM's C++ ABI library (exceptions, RTTI)", LLVM),
    "libunwind-except.a": ("libunwind", "LLVM's unwinder, for WebAssembly exceptions", LLVM),
    "libstandalonewasm-memgrow.a": ("emscripten-standalone", "emscripten's runtime of a standalone module", EMSCRIPTEN),
    "libnoexit.a": ("emscripten-noexit", "emscripten's exit handling", EMSCRIPTEN),
    "libstubs.a": ("emscripten-stubs", "emscripten's stubs of unsupported calls", EMSCRIPTEN),
}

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


def emscripten_version() -> str:
    first = subprocess.run(["emcc", "--version"], check=True, capture_output=True, text=True).stdout.splitlines()[0]
    found = re.search(r"\) ([0-9][0-9.]*)", first)
    if not found:
        sys.exit(f"sbom: no version in emcc --version: {first}")
    return found.group(1)


def wasm_runtime(links: str, module: str) -> List[Dict]:
    """The parts of emscripten's runtime that MODULE's link took in."""
    path = os.path.join(links, module)
    if not os.path.isfile(path):
        sys.exit(f"sbom: no list of what {module} links ({path})")
    archives = [line.strip() for line in open(path) if line.strip()]
    unknown = [a for a in archives if a not in WASM_RUNTIME and not a.startswith("libkestrova")]
    if unknown:
        sys.exit(f"sbom: {module} links {', '.join(unknown)}, whose licence scripts/release/sbom.py does not name")
    parts: Dict[str, Tuple[str, str]] = {}
    for archive in archives:
        if archive in WASM_RUNTIME:
            name, description, licence = WASM_RUNTIME[archive]
            parts[name] = (description, licence)
    return [{"name": name, "description": description, "licence": licence}
            for name, (description, licence) in sorted(parts.items())]


class Bom:
    def __init__(self, version: str, work: str, wasm_build: str, wasm_links: str) -> None:
        self.version = version
        self.compilers: Dict[str, Tuple[str, str, str]] = {
            platform: compiler(os.path.join(work, build)) for platform, build in BUILDS.items()}
        self.compilers["wasm"] = compiler(wasm_build)
        self.emscripten = emscripten_version()
        self.wasm = {module: wasm_runtime(wasm_links, module) for module in ("kestrova-web", "kestrova-wasm")}

    def linked(self, ref: str, module: str) -> List[Dict]:
        """The runtime components inside a WebAssembly module."""
        return [{"type": "library", "bom-ref": f"{ref}#{part['name']}", "name": part["name"],
                 "version": self.emscripten, "description": f"{part['description']}, as emscripten "
                 f"{self.emscripten} builds it, linked in", "licenses": [{"expression": part["licence"]}]
                 if " " in part["licence"] else [{"license": {"id": part["licence"]}}]}
                for part in self.wasm[module]]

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
        elif re.fullmatch(r"libkestrova_explain\.so(\.[0-9.]+)?|kestrova_explain\.dll", base) and not member.endswith(".debug"):
            component = dict(common, type="library", name="kestrova-explain",
                             description=f"the explanation library ({member})", properties=self.built_with(platform))
        elif base in ("kestrova", "kestrova.exe") and "/bin/" in "/" + member:
            component = dict(common, type="application", name="kestrova-tool",
                             description=f"the kestrova tool ({member})", properties=self.built_with(platform))
        elif base == "Kestrova.Net.dll":
            return dict(common, type="library", name="Kestrova.Net", purl=f"pkg:nuget/Kestrova@{self.version}",
                        description="the .NET binding")
        elif base.endswith(".wasm") or (base.endswith(".js") and WASM_IN_TEXT.search(data)):
            if artefact.endswith(".tgz"):
                # The npm package's module: the library alone, in a file of its own.
                return dict(common, type="library", name="kestrova-wasm",
                            description=f"the npm package's WebAssembly module ({member})",
                            properties=self.built_with("wasm"), components=self.linked(ref, "kestrova-wasm"))
            # The page's module is in a script, as base64 text: the
            # component is the script as it ships, and the module's own
            # hash a property of it.
            found = WASM_IN_TEXT.search(data)
            module = base64.b64decode(found.group(1)) if found else data
            return dict(common, type="library", name="kestrova-web",
                        description=f"the page's tool in WebAssembly ({member}, the module inside it as base64 text)",
                        properties=self.built_with("wasm") + [{"name": "kestrova:wasm-module-sha256",
                                                               "value": sha256(module)}],
                        components=self.linked(ref, "kestrova-web"))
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

    def artefact(self, release: str, name: str) -> Dict:
        """The component of the file NAME (a path in the folder RELEASE)."""
        path = os.path.join(release, name)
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
    for option in ("release", "files", "version", "work", "wasm-build", "wasm-links", "output"):
        parser.add_argument("--" + option, required=True)
    args = parser.parse_args()
    when = int(os.environ["SOURCE_DATE_EPOCH"])

    bom = Bom(args.version, args.work, args.wasm_build, args.wasm_links)
    files = [line.rstrip("\n") for line in open(args.files) if line.strip()]
    components = [bom.artefact(args.release, f) for f in files]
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
