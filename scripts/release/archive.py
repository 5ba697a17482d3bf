# SPDX-License-Identifier: MIT
"""ZIPs whose bytes depend on their files alone (the tarballs are GNU tar's,
with its reproducible options: scripts/release.sh).

    archive.py zip PARENT TOP OUT.zip       PARENT/TOP as a ZIP
    archive.py zip DIR . OUT.zip            DIR's contents, with no top folder

Entries are in name order, with the time SOURCE_DATE_EPOCH and the mode
0755 (executables) or 0644. A ZIP holds no symbolic link.
"""

import os
import stat
import sys
import time
import zipfile
from typing import Iterator, List, Tuple


def epoch() -> int:
    value = os.environ.get("SOURCE_DATE_EPOCH")
    if value is None:
        sys.exit("archive: SOURCE_DATE_EPOCH is not set")
    return int(value)


def walk(parent: str, top: str) -> Iterator[Tuple[str, str]]:
    """(archive name, path) of TOP and everything below it, in name order;
    TOP "." gives the contents of PARENT alone."""
    base = os.path.join(parent, top) if top != "." else parent
    if top != ".":
        yield top, base
    for directory, dirs, files in os.walk(base):
        dirs.sort()
        rel = os.path.relpath(directory, parent)
        for name in sorted(dirs + files):
            path = os.path.join(directory, name)
            yield os.path.normpath(os.path.join(rel, name)), path
        # os.walk does not descend into links to directories; none are
        # expected in an install tree.


def mode_of(path: str) -> int:
    st = os.lstat(path)
    if stat.S_ISDIR(st.st_mode) or st.st_mode & 0o111:
        return 0o755
    return 0o644


def write_zip(parent: str, top: str, out: str) -> None:
    # A ZIP's times are local calendar times without a zone; the release
    # writes them as UTC.
    when = time.gmtime(max(epoch(), 315532800))[:6]  # ZIP times begin in 1980
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for name, path in walk(parent, top):
            if os.path.islink(path):
                sys.exit(f"archive: {path} is a symbolic link, which a ZIP does not hold")
            if os.path.isdir(path):
                continue  # folders are implied by the files' names
            info = zipfile.ZipInfo(name.replace(os.sep, "/"), date_time=when)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # Unix, so that the mode below is read
            info.external_attr = (stat.S_IFREG | mode_of(path)) << 16
            with open(path, "rb") as f:
                archive.writestr(info, f.read())


def main(argv: List[str]) -> None:
    if len(argv) != 5 or argv[1] != "zip":
        sys.exit(__doc__)
    _kind, parent, top, out = argv[1:]
    write_zip(parent, top, out)


if __name__ == "__main__":
    main(sys.argv)
