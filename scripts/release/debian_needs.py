# SPDX-License-Identifier: MIT
"""What a binary's needs are in Debian's terms, from the machine's Debian
symbols files: the GCC release whose libstdc++ defines a symbol version,
and the Depends that a binary's NEEDED libraries give, in dpkg-shlibdeps's
order and form. needs.py says them in the release's documents."""

import pathlib
import re

from elf_files import fail, version_key

# Each library's Debian package; the C library's version is its symbol
# version's, the others' come from their Debian symbols files.
PACKAGES = {"libc.so.6": "libc6", "libm.so.6": "libc6", "ld-linux-x86-64.so.2": "libc6",
            "ld-linux-aarch64.so.1": "libc6", "libstdc++.so.6": "libstdc++6", "libgcc_s.so.1": "libgcc-s1"}


def debian_symbols(package, arch):
    """The version of each of a runtime package's symbol versions, from its
    Debian symbols file: {"GLIBCXX_3.4.29": "11", ...}. libstdc++'s cross
    package has none; its symbol versions are GCC's on every architecture,
    so the machine's own package's file stands for it."""
    names = {"libstdc++6": ["libstdc++6:amd64"],
             "libgcc-s1": ["libgcc-s1:amd64"] if arch == "x86_64" else ["libgcc-s1-arm64-cross"]}[package]
    for name in names:
        path = pathlib.Path(f"/var/lib/dpkg/info/{name}.symbols")
        if path.exists():
            versions = {}
            for line in path.read_text().splitlines():
                match = re.match(r"^ (\S+)@(\S+) (\S+)", line)
                if match and match.group(1) == match.group(2):
                    versions[match.group(1)] = match.group(3)
            return versions
    fail(f"no Debian symbols file of {package} for {arch} ({', '.join(names)}): is it installed?")


def gcc_of(elf):
    """The GCC release whose libstdc++ first has every libstdc++ version
    that elf needs."""
    table = debian_symbols("libstdc++6", elf.arch)
    found = [table.get(name) for name in elf.versions.get("libstdc++.so.6", [])]
    if None in found:
        fail(f"{elf.name}: a libstdc++ version that Debian's libstdc++6 does not know")
    return max(found, key=version_key) if found else None


def depends(elf, skip):
    """Debian's Depends for elf's NEEDED libraries, in dpkg-shlibdeps's
    order and form."""
    found = {}
    for soname in elf.needed:
        if any(soname.startswith(s) for s in skip):
            continue
        if soname not in PACKAGES:
            fail(f"{elf.name}: needs {soname}, whose Debian package is not known here")
        package = PACKAGES[soname]
        names = elf.versions.get(soname, [])
        if package == "libc6":
            versions = [n.split("_", 1)[1] for n in names if n.startswith("GLIBC_2.")]
        else:
            table = debian_symbols(package, elf.arch)
            versions = [table[n] for n in names if n in table]
            if len(versions) != len(names):
                fail(f"{elf.name}: a version of {soname} that Debian's {package} does not know")
        if versions:
            version = max(versions, key=version_key)
            if package not in found or version_key(version) > version_key(found[package]):
                found[package] = version
        else:
            found.setdefault(package, None)
    return ", ".join(f"{p} (>= {v})" if v else p for p, v in sorted(found.items()))
