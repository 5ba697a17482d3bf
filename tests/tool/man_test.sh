#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The man page breaks no word of its own: rendered at every width from 50
# to 100 columns, a line that ends in a hyphen ends at a hyphen that the
# text has ("byte-order"), never inside an identifier, a member name or a
# command that the formatter hyphenated ("rea-son", "MotionDe-tectionMethod"),
# nor at the hyphen of a file name ("system-information.md").
# usage: man_test.sh PAGE
set -euo pipefail
page=$1
command -v groff >/dev/null || { echo "man_test: groff is not installed (package groff-base)" >&2; exit 1; }
/usr/bin/python3 - "$page" <<'PY'
import re, subprocess, sys
page = sys.argv[1]
def render(width):
    out = subprocess.run(["groff", "-man", "-Tutf8", f"-rLL={width}n", "-P-cbou", page],
                         capture_output=True, check=True, env={"LC_ALL": "C.UTF-8", "PATH": "/usr/bin:/bin"})
    return out.stdout.decode("utf-8")
def plain(text):
    return text.replace("\u2010", "-").replace("\u2212", "-")
whole = plain(re.sub(r"\s+", " ", render(300)))
broken = set()
for width in range(50, 101):
    lines = render(width).splitlines()
    for line, after in zip(lines, lines[1:]):
        m = re.search(r"(\S+)[\u2010-]$", line)
        n = re.match(r"\s*(\S+)", after)
        if not m or not n:
            continue
        # A break at a hyphen of the text joins the two parts; a word that
        # ends in a hyphen ("./-") stands before a space.
        joined = plain(m.group(1) + "-" + n.group(1))
        spaced = plain(m.group(0) + " " + n.group(1))
        if joined not in whole and spaced not in whole:
            broken.add(m.group(1) + "\u2010 " + n.group(1))
        # A file name is copied whole: not even its own hyphen breaks it
        # ("system-information.md").
        elif joined in whole and re.search(r"\w\.[a-z0-9]+\W*$", joined):
            broken.add(m.group(1) + "\u2010 " + n.group(1))
for b in sorted(broken):
    print("man_test: a word broken by hyphenation:", b)
sys.exit(1 if broken else 0)
PY
