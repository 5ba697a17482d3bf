# SPDX-License-Identifier: MIT
"""What the release's Linux binaries need of the machine they run on, read
from each ELF file's version needs (.gnu.version_r) and DT_NEEDED entries,
the records the dynamic loader itself checks: a need that the machine's
glibc, libstdc++ or libgcc_s does not define stops dlopen and exec.

    needs.py requirements --version V --arch ARCH TREE FILE...
        the REQUIREMENTS text of an install tree: one line for each FILE
        (relative to TREE)
    needs.py line FILE
        the sentence that says what FILE needs (docs/downloading.md's table,
        REQUIREMENTS)
    needs.py tag FILE...
        the manylinux tag of a wheel that carries the libraries FILE...
    needs.py depends FILE [--skip PACKAGE]...
        the Debian Depends that FILE's needs give (as dpkg-shlibdeps writes
        them), for a build whose target runtime is not installed here
    needs.py check --doc docs/downloading.md DIR
        every ELF file of every artefact in DIR (tarballs, wheels, Debian
        packages, the NuGet package), held to what the table of needs in
        docs/downloading.md, each tarball's REQUIREMENTS and each wheel's tag promise

A need is the highest version of each family that a file asks for:
GLIBC_ (glibc), GLIBCXX_ and CXXABI_ (libstdc++), GCC_ (libgcc_s).
"""

import argparse
import pathlib
import re
import sys

from debian_needs import depends, gcc_of
from elf_files import Elf, artefact_files, fail, version_key

# The first glibc of each architecture: no manylinux level lies below it.
FIRST_GLIBC = {"x86_64": 5, "aarch64": 17}
# The manylinux policies (PEP 513, 571, 599) with what each lets a
# library ask of libstdc++ and libgcc_s. A level between two takes the
# lower one's; a library that needs more than manylinux2014 allows is
# refused outright, in a wheel and, for libkestrova, anywhere (the library
# is a C library, and must load beside any host's C++ runtime of the last
# ten years). The explanation library is held to its own rows of
# docs/downloading.md's table, which say what C++ runtime it needs.
POLICIES = [
    (5, {"GLIBCXX": "3.4.8", "CXXABI": "1.3.1", "GCC": "4.2.0"}),
    (12, {"GLIBCXX": "3.4.13", "CXXABI": "1.3.3", "GCC": "4.3.0"}),
    (17, {"GLIBCXX": "3.4.19", "CXXABI": "1.3.7", "GCC": "4.8.0"}),
]
LIBRARY_CEILING = POLICIES[-1][1]
# The libraries a manylinux wheel may take from the machine.
WHEEL_LIBRARIES = {"libc.so.6", "libm.so.6", "libdl.so.2", "librt.so.1", "libpthread.so.0",
                   "libstdc++.so.6", "libgcc_s.so.1", "ld-linux-x86-64.so.2", "ld-linux-aarch64.so.1"}
# The binaries by role (elf_files.Elf.role), as the messages name them.
ROLES = {"library": "library", "explain": "explanation library", "tool": "tool"}


def line(elf):
    """What elf needs, as docs/downloading.md's table and REQUIREMENTS say it."""
    needs = elf.needs()
    parts = [f"glibc {needs['GLIBC']} or later (GLIBC_{needs['GLIBC']})" if "GLIBC" in needs else "any glibc"]
    cxx = [f"{family}_{needs[family]}" for family in ("GLIBCXX", "CXXABI") if family in needs]
    if cxx:
        parts.append(f"libstdc++ of GCC {gcc_of(elf)} or later ({', '.join(cxx)})")
    if "GCC" in needs:
        parts.append(f"libgcc_s (GCC_{needs['GCC']})")
    if not cxx and "GCC" not in needs and not {"libstdc++.so.6", "libgcc_s.so.1"} & set(elf.needed):
        parts.append("no C++ runtime")
    others = sorted(set(needs) - {"GLIBC", "GLIBCXX", "CXXABI", "GCC"})
    if others:
        fail(f"{elf.name}: needs {', '.join(f + '_' + needs[f] for f in others)}, which no sentence names")
    return "; ".join(parts)


def above(needs, ceilings):
    """The needs above the ceilings, a family with no ceiling being above."""
    return [f"{family}_{version}" for family, version in sorted(needs.items())
            if family not in ceilings or version_key(version) > version_key(ceilings[family])]


def cxx_above(elf, ceilings):
    """elf's needs of the C++ runtime (all but glibc's) above the ceilings."""
    return above({k: v for k, v in elf.needs().items() if k != "GLIBC"}, ceilings)


def policy(level):
    return [ceilings for floor, ceilings in POLICIES if floor <= level][-1]


def level_of(elf):
    """The lowest manylinux level whose glibc and policy the library's
    needs fit."""
    needs = elf.needs()
    over = cxx_above(elf, LIBRARY_CEILING)
    if over:
        fail(f"{elf.name}: needs {', '.join(over)}, more than manylinux2014 allows a library "
             f"({', '.join(f'{k}_{v}' for k, v in LIBRARY_CEILING.items())})")
    glibc = version_key(needs.get("GLIBC", "2.0"))
    level = max(FIRST_GLIBC[elf.arch], glibc[1] if glibc[0] == 2 else 0)
    while cxx_above(elf, policy(level)):
        level = [floor for floor, _ in POLICIES if floor > level][0]
    return level


def tag(elves):
    """manylinux_2_NN_ARCH of a wheel that carries the libraries elves: the
    lowest level that each of them fits."""
    arches = {elf.arch for elf in elves}
    if len(arches) != 1:
        fail(f"libraries of more than one processor in one wheel: {', '.join(e.name for e in elves)}")
    return f"manylinux_2_{max(level_of(elf) for elf in elves)}_{arches.pop()}"


def doc_promises(doc):
    """{(arch, "library"|"explain"|"tool"): sentence} from docs/downloading.md's table of what
    the Linux binaries need: rows | ARCH | `FILE` | SENTENCE |."""
    promises = {}
    for row in re.finditer(r"^\| (x86_64|aarch64) \| `([^`]+)` \| (.+) \|$", doc, re.M):
        arch, file, sentence = row.groups()
        role = "explain" if file.startswith("lib/libkestrova_explain.") else "library" if file.startswith("lib/") else "tool"
        promises[(arch, role)] = sentence
    if not promises:
        fail("docs/downloading.md has no table of what the Linux binaries need (| ARCH | `FILE` | ... |)")
    return promises


def tokens(sentence):
    return dict(m.groups() for m in re.finditer(r"\b(GLIBC|GLIBCXX|CXXABI|GCC)_([0-9]+(?:\.[0-9]+)*)\b", sentence))


def check(doc_path, release):
    promises = doc_promises(pathlib.Path(doc_path).read_text())
    problems, seen, count = [], {}, 0
    # The binaries users run: not the debug files (whose sections hold no
    # data), nor the source.
    artefacts = sorted(p for p in pathlib.Path(release).iterdir()
                       if p.name.endswith((".tar.gz", ".whl", ".nupkg", ".deb"))
                       and not p.name.endswith("-debug.tar.gz") and not re.fullmatch(r"kestrova-[0-9.]+\.tar\.gz", p.name))
    for path in artefacts:
        files = dict(artefact_files(path))
        elves = {n: Elf(d, f"{path.name}:{n}") for n, d in files.items()
                 if d[:4] == b"\x7fELF" and not n.endswith(".debug")}
        for name, elf in elves.items():
            count += 1
            kind = elf.role()
            said = promises.get((elf.arch, kind))
            if said is None:
                problems.append(f"{elf.name}: docs/downloading.md's table has no row of the {elf.arch} {ROLES[kind]}")
                continue
            over = above(elf.needs(), tokens(said))
            if over:
                problems.append(f"{elf.name} needs {', '.join(over)}, above docs/downloading.md's \"{said}\"")
            seen.setdefault((elf.arch, kind), set()).add(line(elf))
            if kind == "library":
                over = cxx_above(elf, LIBRARY_CEILING)
                if over:
                    problems.append(f"{elf.name} needs {', '.join(over)}, more than manylinux2014 allows a library")
        for name, data in files.items():
            if name.rsplit("/", 1)[-1] != "REQUIREMENTS":
                continue
            top = name.rsplit("/", 1)[0] + "/" if "/" in name else ""
            for entry in re.finditer(r"^  (\S+) +(.+)$", data.decode(), re.M):
                file, said = entry.groups()
                if top + file not in elves:
                    problems.append(f"{path.name}: REQUIREMENTS names {file}, which is no ELF file of it")
                    continue
                elf = elves[top + file]
                over = above(elf.needs(), tokens(said))
                if over:
                    problems.append(f"{elf.name} needs {', '.join(over)}, above its REQUIREMENTS \"{said}\"")
                elif said != line(elf):
                    problems.append(f"{path.name}: REQUIREMENTS says \"{said}\" of {file}, which needs \"{line(elf)}\"")
            listed = set(re.findall(r"^  (\S+) ", data.decode(), re.M))
            for name in elves:
                if name.startswith(top) and name[len(top):] not in listed:
                    problems.append(f"{path.name}: REQUIREMENTS does not name {name[len(top):]}")
        if path.suffix == ".whl":
            platform = path.stem.split("-")[-1]
            match = re.fullmatch(r"manylinux_2_([0-9]+)_(x86_64|aarch64)", platform)
            if not match:
                continue
            level, arch = int(match.group(1)), match.group(2)
            libraries = [elf for elf in elves.values() if elf.is_library()]
            for elf in elves.values():
                needs = elf.needs()
                over = cxx_above(elf, policy(level))
                if version_key(needs.get("GLIBC", "2.0")) > (2, level):
                    over.insert(0, f"GLIBC_{needs['GLIBC']}")
                if over:
                    problems.append(f"{elf.name} needs {', '.join(over)}, above what its tag {platform} allows")
                foreign = sorted(set(elf.needed) - WHEEL_LIBRARIES)
                if foreign:
                    problems.append(f"{elf.name} needs {', '.join(foreign)}, which a {platform} wheel may not take from the machine")
                if elf.arch != arch:
                    problems.append(f"{elf.name} is {elf.arch} in a {platform} wheel")
                if not elf.is_library():
                    problems.append(f"{elf.name}: a wheel carries libraries alone")
                elif elf.role() != "library" and cxx_above(elf, LIBRARY_CEILING):
                    problems.append(f"{elf.name} needs {', '.join(cxx_above(elf, LIBRARY_CEILING))}, "
                                    "more than manylinux2014 allows a library in a wheel")
            if libraries and not any(cxx_above(e, LIBRARY_CEILING) for e in libraries) and tag(libraries) != platform:
                problems.append(f"{path.name}: tagged {platform}, but its libraries' needs give {tag(libraries)}")
    for key, sentences in sorted(seen.items()):
        said = promises[key]
        if len(sentences) == 1 and said not in sentences:
            problems.append(f"docs/downloading.md says \"{said}\" of the {key[0]} {ROLES[key[1]]}, which needs \"{sentences.pop()}\"")
    if count == 0:
        fail(f"no ELF file in the artefacts of {release}")
    if problems:
        fail("what the binaries need is above or other than what the release says:\n  " + "\n  ".join(problems))
    print(f"needs: {count} ELF files of {len(artefacts)} artefacts within docs/downloading.md's table, "
          f"their REQUIREMENTS and their wheels' tags")


def main():
    parser = argparse.ArgumentParser()
    commands = parser.add_subparsers(dest="command", required=True)
    p = commands.add_parser("requirements")
    p.add_argument("--version", required=True)
    p.add_argument("--arch", required=True)
    p.add_argument("tree")
    p.add_argument("files", nargs="+")
    commands.add_parser("line").add_argument("file")
    commands.add_parser("tag").add_argument("files", nargs="+")
    p = commands.add_parser("depends")
    p.add_argument("file")
    p.add_argument("--skip", action="append", default=[])
    p = commands.add_parser("check")
    p.add_argument("--doc", required=True)
    p.add_argument("release")
    args = parser.parse_args()

    load = lambda f: Elf(pathlib.Path(f).read_bytes(), f)
    if args.command == "requirements":
        print(f"kestrova {args.version} for {args.arch} Linux needs, of the machine it runs on:")
        width = max(len(f) for f in args.files) + 2
        for f in args.files:
            print(f"  {f:<{width}}{line(load(pathlib.Path(args.tree) / f))}")
    elif args.command == "line":
        print(line(load(args.file)))
    elif args.command == "tag":
        print(tag([load(f) for f in args.files]))
    elif args.command == "depends":
        print(depends(load(args.file), args.skip))
    else:
        check(args.doc, args.release)


if __name__ == "__main__":
    main()
