# SPDX-License-Identifier: MIT
"""The modes and owners of every member of Debian packages, as Debian's
policy gives them, whatever the umask or the checkout's modes were.

    deb_modes.py DEB...

Control members: 0644, the maintainer scripts 0755. Files: directories
0755, programs in bin/ 0755, every other file 0644 (shared libraries too),
all owned by root:root. Prints each member that differs and fails.
"""

import io
import subprocess
import sys
import tarfile

SCRIPTS = {"preinst", "postinst", "prerm", "postrm", "config"}


def members(deb: str, part: str):
    data = subprocess.run(["dpkg-deb", part, deb], check=True, capture_output=True).stdout
    with tarfile.open(fileobj=io.BytesIO(data)) as tar:
        yield from tar.getmembers()


def wanted(info: tarfile.TarInfo, control: bool) -> int:
    name = info.name.lstrip("./")
    if info.isdir():
        return 0o755
    if control:
        return 0o755 if name in SCRIPTS else 0o644
    if info.issym():
        return info.mode  # a link's mode means nothing
    return 0o755 if "/bin/" in "/" + name else 0o644


def main() -> None:
    wrong = []
    for deb in sys.argv[1:]:
        for part, control in (("--ctrl-tarfile", True), ("--fsys-tarfile", False)):
            for info in members(deb, part):
                mode = info.mode & 0o7777
                if mode != wanted(info, control) or (info.uid, info.gid) != (0, 0) or info.uname not in ("root", ""):
                    where = "control" if control else "data"
                    wrong.append(f"{deb}: {where} {info.name}: mode {mode:04o}, owner {info.uname or info.uid}"
                                 f":{info.gname or info.gid}; wanted {wanted(info, control):04o} root:root")
    for line in wrong:
        print(line)
    sys.exit(1 if wrong else 0)


if __name__ == "__main__":
    main()
