# SPDX-License-Identifier: MIT
"""The source files of the tree, for the checks that read every one of them.

    tree-files.py [--walk] [--tree DIR] [PATTERN...]

Prints the paths (relative to the tree's top, each ended by NUL, as
`git ls-files -z` writes them) of the tree's files whose path matches one of
the fnmatch PATTERNs (every file when none is given; "*" also matches "/",
as in a git pathspec). In a git checkout they are the tracked files; in the
unpacked source archive, which has no .git, they are the files that no
.gitignore of the tree ignores, which are the same files as long as nothing
ignored is tracked. --walk reads the folders even in a git checkout;
--tree DIR lists DIR in place of this tree.

Of .gitignore's syntax the walk knows what the tree's own files use:
"#" comments, a leading "/" that anchors a pattern to its .gitignore's
folder, a trailing "/" for folders alone, and fnmatch's wildcards. A line
it does not know ("!" to take a pattern back, "**") stops it with an error.
"""

import fnmatch
import os
import subprocess
import sys
from typing import Iterator, List, Tuple

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

Rule = Tuple[str, str, bool, bool]  # folder, pattern, anchored, folders only


def rules_of(folder: str, tree: str) -> List[Rule]:
    path = os.path.join(tree, folder, ".gitignore")
    if not os.path.isfile(path):
        return []
    rules = []
    for number, line in enumerate(open(path, encoding="utf-8").read().splitlines(), 1):
        line = line.rstrip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("!") or "**" in line or line.startswith("\\"):
            sys.exit(f"tree-files.py: {os.path.join(folder, '.gitignore')}:{number}: '{line}' is a pattern "
                     "that this walk does not read")
        folders_only = line.endswith("/")
        line = line.rstrip("/")
        anchored = line.startswith("/") or "/" in line
        rules.append((folder, line.lstrip("/"), anchored, folders_only))
    return rules


def ignored(path: str, is_dir: bool, rules: List[Rule]) -> bool:
    for folder, pattern, anchored, folders_only in rules:
        if folders_only and not is_dir:
            continue
        inside = os.path.relpath(path, folder) if folder else path
        if anchored:
            # A wildcard stays within one name of the path, as in git.
            parts, want = inside.split("/"), pattern.split("/")
            if len(parts) == len(want) and all(map(fnmatch.fnmatchcase, parts, want)):
                return True
        elif fnmatch.fnmatchcase(os.path.basename(path), pattern):
            return True
    return False


def walk(tree: str) -> Iterator[str]:
    def visit(folder: str, rules: List[Rule]) -> Iterator[str]:
        rules = rules + rules_of(folder, tree)
        for name in sorted(os.listdir(os.path.join(tree, folder))):
            path = os.path.join(folder, name) if folder else name
            full = os.path.join(tree, path)
            is_dir = os.path.isdir(full) and not os.path.islink(full)
            if name == ".git" or ignored(path, is_dir, rules):
                continue
            if is_dir:
                yield from visit(path, rules)
            else:
                yield path

    return visit("", [])


def git_files(tree: str) -> List[str]:
    """The tracked files when TREE is the top of a git checkout, else None."""
    try:
        top = subprocess.run(["git", "-C", tree, "rev-parse", "--show-toplevel"], capture_output=True,
                             text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return None
    if os.path.realpath(top) != os.path.realpath(tree):
        return None
    listed = subprocess.run(["git", "-C", tree, "ls-files", "-z"], capture_output=True, check=True).stdout
    return [p for p in listed.decode().split("\0") if p]


def main() -> None:
    args = sys.argv[1:]
    use_git = True
    tree = ROOT
    while args[:1] in (["--walk"], ["--tree"]):
        if args[0] == "--walk":
            use_git = False
            args = args[1:]
        elif len(args) < 2:
            sys.exit("tree-files.py: --tree needs a folder")
        else:
            tree = args[1]
            args = args[2:]
    files = git_files(tree) if use_git else None
    if files is None:
        files = list(walk(tree))
    for path in sorted(files):
        if not args or any(fnmatch.fnmatchcase(path, p) for p in args):
            sys.stdout.write(path + "\0")


if __name__ == "__main__":
    main()
