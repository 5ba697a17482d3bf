# SPDX-License-Identifier: MIT
"""Builds the .NET binding's NuGet package, laid out as `dotnet pack` lays
out a package, from the C# sources compiled with mono's mcs.

    nuget.py --source bindings/dotnet/src --work DIR --version V
             --native RID=FILE ... --out Kestrova.V.nupkg

The package holds
    Kestrova.nuspec                           id, version, licence, authors
    lib/netstandard2.0/Kestrova.Net.dll       the binding, and its XML docs
    runtimes/<rid>/native/<library>           kestrova.dll on win-*,
                                              libkestrova.so on linux-*
    [Content_Types].xml, _rels/.rels,
    package/services/metadata/core-properties/<id>.psmdcp
                                              the package's Open Packaging
                                              parts
.NET's DllImport("kestrova") finds the library of the running runtime in
its runtimes/<rid>/native/ folder.

mcs gives each assembly a random module id (MVID), the only part of its
output that differs from build to build; it is set here from a hash of the
rest, as a deterministic compiler does, so that the package's bytes depend
on its sources alone.
"""

import argparse
import glob
import hashlib
import os
import struct
import subprocess
import sys
import time
import zipfile
from typing import Dict, List
from xml.sax.saxutils import escape

PACKAGE_ID = "Kestrova"
AUTHORS = "The kestrova authors"
DESCRIPTION = (
    "The .NET binding of the kestrova library: a networked video device's identification "
    "string gives its friendly name and its family's fixed parameters, and a device's "
    "system-information text is parsed into a record. The native library of each runtime "
    "(win-x64, win-x86, linux-x64, linux-arm64) is in the package."
)
NATIVE_NAMES = {"win": "kestrova.dll", "linux": "libkestrova.so"}
MCS_FLAGS = ["-langversion:7.2", "-warnaserror+", "-warn:4", "-nologo", "-optimize+"]


def fix_mvid(path: str) -> None:
    """Replaces the module id in the #GUID heap of a .NET assembly by a hash
    of the file with the id zeroed."""
    with open(path, "rb") as f:
        data = bytearray(f.read())
    root = data.find(b"BSJB")
    if root < 0:
        sys.exit(f"nuget: {path} has no .NET metadata")
    (length,) = struct.unpack_from("<I", data, root + 12)
    at = root + 16 + length
    _flags, streams = struct.unpack_from("<HH", data, at)
    at += 4
    guid_heap = None
    for _ in range(streams):
        offset, size = struct.unpack_from("<II", data, at)
        at += 8
        end = data.index(b"\0", at)
        name = data[at:end].decode()
        at = (end + 4) & ~3  # the name is padded to four bytes
        if name == "#GUID":
            guid_heap = (root + offset, size)
    if guid_heap is None or guid_heap[1] < 16:
        sys.exit(f"nuget: {path} has no module id")
    start = guid_heap[0]
    data[start : start + 16] = bytes(16)
    mvid = bytearray(hashlib.sha256(data).digest()[:16])
    mvid[7] = (mvid[7] & 0x0F) | 0x40  # a version 4 GUID, as a random one would read
    mvid[8] = (mvid[8] & 0x3F) | 0x80
    data[start : start + 16] = mvid
    with open(path, "wb") as f:
        f.write(data)


def compile_binding(source: str, work: str, version: str) -> List[str]:
    sources = sorted(glob.glob(os.path.join(source, "*.cs")))
    declared = any("AssemblyVersion" in open(s, encoding="utf-8").read() for s in sources)
    if not declared:
        # What dotnet pack takes from the project's <Version>.
        info = os.path.join(work, "ReleaseVersion.cs")
        with open(info, "w") as f:
            f.write(
                "using System.Reflection;\n"
                f'[assembly: AssemblyVersion("{version}")]\n'
                f'[assembly: AssemblyFileVersion("{version}")]\n'
                f'[assembly: AssemblyInformationalVersion("{version}")]\n'
                '[assembly: AssemblyProduct("kestrova")]\n'
            )
        sources.append(info)
    dll = os.path.join(work, "Kestrova.Net.dll")
    xml = os.path.join(work, "Kestrova.Net.xml")
    # Paths are given relative to the work folder, so that none is written
    # into the documentation file.
    subprocess.run(
        ["mcs", *MCS_FLAGS, "-target:library", "-doc:Kestrova.Net.xml", "-out:Kestrova.Net.dll",
         *[os.path.relpath(s, work) for s in sources]],
        cwd=work, check=True)
    fix_mvid(dll)
    return [dll, xml]


def nuspec(version: str) -> str:
    return f"""<?xml version="1.0" encoding="utf-8"?>
<package xmlns="http://schemas.microsoft.com/packaging/2013/05/nuspec.xsd">
  <metadata>
    <id>{PACKAGE_ID}</id>
    <version>{version}</version>
    <authors>{escape(AUTHORS)}</authors>
    <license type="expression">MIT</license>
    <licenseUrl>https://licenses.nuget.org/MIT</licenseUrl>
    <description>{escape(DESCRIPTION)}</description>
    <tags>video device capability sysinfo native</tags>
    <dependencies>
      <group targetFramework=".NETStandard2.0" />
    </dependencies>
  </metadata>
</package>
"""


def relationship_id(target: str) -> str:
    # dotnet pack draws these at random; any name unique in the file will do.
    return "R" + hashlib.sha256(target.encode()).hexdigest()[:16].upper()


def rels(psmdcp: str) -> str:
    nuspec_target = f"/{PACKAGE_ID}.nuspec"
    return f"""<?xml version="1.0" encoding="utf-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
  <Relationship Type="http://schemas.microsoft.com/packaging/2010/07/manifest" Target="{nuspec_target}" Id="{relationship_id(nuspec_target)}" />
  <Relationship Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="/{psmdcp}" Id="{relationship_id(psmdcp)}" />
</Relationships>
"""


def core_properties(version: str) -> str:
    return f"""<?xml version="1.0" encoding="utf-8"?>
<coreProperties xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns="http://schemas.openxmlformats.org/package/2006/metadata/core-properties">
  <dc:creator>{escape(AUTHORS)}</dc:creator>
  <dc:description>{escape(DESCRIPTION)}</dc:description>
  <dc:identifier>{PACKAGE_ID}</dc:identifier>
  <version>{version}</version>
  <keywords>video device capability sysinfo native</keywords>
  <lastModifiedBy>kestrova release</lastModifiedBy>
</coreProperties>
"""


def content_types(extensions: List[str]) -> str:
    lines = [
        '  <Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml" />',
        '  <Default Extension="psmdcp" ContentType="application/vnd.openxmlformats-package.core-properties+xml" />',
    ]
    lines += [f'  <Default Extension="{e}" ContentType="application/octet" />' for e in extensions]
    return (
        '<?xml version="1.0" encoding="utf-8"?>\n'
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">\n'
        + "\n".join(lines)
        + "\n</Types>\n"
    )


def main() -> None:
    parser = argparse.ArgumentParser()
    for option in ("source", "work", "version", "out"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--native", action="append", default=[], metavar="RID=FILE")
    args = parser.parse_args()
    when = time.gmtime(max(int(os.environ["SOURCE_DATE_EPOCH"]), 315532800))[:6]

    dll, xml = compile_binding(args.source, args.work, args.version)
    files: Dict[str, str] = {
        "lib/netstandard2.0/Kestrova.Net.dll": dll,
        "lib/netstandard2.0/Kestrova.Net.xml": xml,
    }
    for item in args.native:
        rid, path = item.split("=", 1)
        files[f"runtimes/{rid}/native/{NATIVE_NAMES[rid.split('-')[0]]}"] = path

    psmdcp = "package/services/metadata/core-properties/" + hashlib.sha256(
        f"{PACKAGE_ID} {args.version}".encode()).hexdigest()[:32] + ".psmdcp"
    extensions = sorted({os.path.splitext(name)[1][1:] for name in files} | {"nuspec"})

    # The parts in the order dotnet pack writes them: the relationships and
    # the manifest first, the content files, the core properties, and the
    # content types last.
    parts = [("_rels/.rels", rels(psmdcp).encode()), (f"{PACKAGE_ID}.nuspec", nuspec(args.version).encode())]
    for name in sorted(files):
        with open(files[name], "rb") as f:
            parts.append((name, f.read()))
    parts.append((psmdcp, core_properties(args.version).encode()))
    parts.append(("[Content_Types].xml", content_types(extensions).encode()))
    with zipfile.ZipFile(args.out, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as package:
        for name, data in parts:
            info = zipfile.ZipInfo(name, date_time=when)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            package.writestr(info, data)
    print(args.out)


if __name__ == "__main__":
    main()
