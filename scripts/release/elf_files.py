# SPDX-License-Identifier: MIT
"""The ELF files of the release's artefacts, read as the dynamic loader
reads them: each file's NEEDED and SONAME entries and its version needs
(.gnu.version_r), and every regular file of a tarball, wheel, NuGet
package or Debian package. needs.py holds them to what the release says."""

import io
import re
import struct
import sys
import tarfile
import zipfile

MACHINES = {62: "x86_64", 183: "aarch64"}


def fail(message):
    sys.exit(f"needs: {message}")


def version_key(text):
    return tuple(int(part) for part in text.split("."))


class Elf:
    """The dynamic section's NEEDED and SONAME and the version needs of
    one 64-bit little-endian ELF file."""

    def __init__(self, data, name):
        if data[:4] != b"\x7fELF" or data[4] != 2 or data[5] != 1:
            fail(f"{name}: not a 64-bit little-endian ELF file")
        header = struct.unpack_from("<16sHHIQQQIHHHHHH", data)
        machine, shoff, shentsize, shnum = header[2], header[6], header[11], header[12]
        if machine not in MACHINES:
            fail(f"{name}: ELF machine {machine}, neither x86_64 nor aarch64")
        self.name, self.arch = name, MACHINES[machine]
        sections = [struct.unpack_from("<IIQQQQIIQQ", data, shoff + i * shentsize) for i in range(shnum)]

        def string(section, offset):
            start = sections[section][4] + offset
            return data[start:data.index(b"\0", start)].decode()

        self.needed, self.soname, self.versions = [], None, {}
        for _, kind, _, _, offset, size, link, info, _, _ in sections:
            if kind == 6:  # SHT_DYNAMIC
                for at in range(offset, offset + size, 16):
                    tag, value = struct.unpack_from("<qQ", data, at)
                    if tag == 1:
                        self.needed.append(string(link, value))
                    elif tag == 14:
                        self.soname = string(link, value)
            elif kind == 0x6FFFFFFE:  # SHT_GNU_verneed
                at = offset
                for _ in range(info):
                    _, count, file_name, aux, following = struct.unpack_from("<HHIII", data, at)
                    names = self.versions.setdefault(string(link, file_name), [])
                    entry = at + aux
                    for _ in range(count):
                        _, _, _, vna_name, vna_next = struct.unpack_from("<IHHII", data, entry)
                        names.append(string(link, vna_name))
                        entry += vna_next
                    at += following
        if not self.versions:
            fail(f"{name}: no version needs (.gnu.version_r)")

    def needs(self):
        """The highest version of each family: {"GLIBC": "2.34", ...}."""
        highest = {}
        for names in self.versions.values():
            for name in names:
                match = re.fullmatch(r"([A-Z_]+?)_([0-9]+(?:\.[0-9]+)*)", name)
                if not match:
                    fail(f"{self.name}: a version need {name} of no known form")
                family, version = match.groups()
                if family not in highest or version_key(version) > version_key(highest[family]):
                    highest[family] = version
        return highest

    def role(self):
        """"library" (libkestrova), "explain" (the explanation library,
        libkestrova_explain) or "tool", by the soname."""
        soname = self.soname or ""
        if soname.startswith("libkestrova."):
            return "library"
        if soname.startswith("libkestrova_explain."):
            return "explain"
        return "tool"

    def is_library(self):
        return self.role() != "tool"


def ar_members(data):
    """The members of a Debian package (an ar archive)."""
    if data[:8] != b"!<arch>\n":
        fail("a .deb that is no ar archive")
    at, members = 8, {}
    while at < len(data):
        name, size = data[at:at + 16].decode().strip().rstrip("/"), int(data[at + 48:at + 58].decode())
        members[name] = data[at + 60:at + 60 + size]
        at += 60 + size + (size & 1)
    return members


def artefact_files(path):
    """(name inside, bytes) of every regular file of one artefact."""
    if path.name.endswith(".tar.gz"):
        with tarfile.open(path) as archive:
            for member in archive.getmembers():
                if member.isfile():
                    yield member.name, archive.extractfile(member).read()
    elif path.suffix in (".whl", ".nupkg", ".zip"):
        with zipfile.ZipFile(path) as archive:
            for name in archive.namelist():
                if not name.endswith("/"):
                    yield name, archive.read(name)
    elif path.suffix == ".deb":
        members = ar_members(path.read_bytes())
        data = [v for k, v in members.items() if k.startswith("data.tar")]
        with tarfile.open(fileobj=io.BytesIO(data[0])) as archive:
            for member in archive.getmembers():
                if member.isfile():
                    yield member.name, archive.extractfile(member).read()
