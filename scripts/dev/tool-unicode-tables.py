#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Writes explain/text/unicode_ranges.hpp, the code-point ranges that the tool's
# display escapes under a UTF-8 locale, from Python's unicodedata: the
# format characters (general category Cf), the combining marks (Mn, Mc,
# Me), and the marks that show as nothing even after a letter (listed
# below, each checked to be a mark), formatted by clang-format. Run it with
# Debian's python3 when the Unicode version moves:
#
#   /usr/bin/python3 scripts/dev/tool-unicode-tables.py
import os
import subprocess
import unicodedata


def ranges(categories):
    found, start, end = [], None, None
    for c in range(0x110000):
        if unicodedata.category(chr(c)) in categories:
            if start is None:
                start = c
            end = c
        elif start is not None:
            found.append((start, end))
            start = None
    if start is not None:
        found.append((start, end))
    return found


# Marks that change nothing that can be seen: the combining grapheme
# joiner and the variation selectors (Mongolian, the standard ones and the
# supplement). Unicode counts them default-ignorable, as it does the format
# characters; Python's unicodedata does not give that property, so they
# are named here.
INVISIBLE_MARKS = [(0x034F, 0x034F), (0x180B, 0x180D), (0x180F, 0x180F), (0xFE00, 0xFE0F),
                   (0xE0100, 0xE01EF)]
for first, last in INVISIBLE_MARKS:
    for c in range(first, last + 1):
        assert unicodedata.category(chr(c)) == "Mn", hex(c)


def table(name, rows):
    cells = [f"{{0x{a:04X}, 0x{b:04X}}}" for a, b in rows]
    lines = []
    for i in range(0, len(cells), 4):
        lines.append("    " + ", ".join(cells[i:i + 4]) + ",")
    return (f"inline constexpr CodePointRange {name}[] = {{\n" + "\n".join(lines) + "\n};\n")


here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "..", "..", "explain", "text", "unicode_ranges.hpp")
with open(out, "w", encoding="ascii") as f:
    f.write(f"""// SPDX-License-Identifier: MIT
// Written by scripts/dev/tool-unicode-tables.py from Unicode {unicodedata.unidata_version}; do not edit.
// The code points that the display escapes: the format characters (Cf),
// the marks that show as nothing (the combining grapheme joiner and the
// variation selectors), and the combining marks (Mn, Mc, Me), escaped
// where nothing stands before them to combine with. Each table is in
// order, for a binary search.
#pragma once

#include <cstdint>

namespace kestrova::cli {{

struct CodePointRange {{
    uint32_t first, last;
}};

{table("kFormatCharacters", ranges({"Cf"}))}
{table("kInvisibleMarks", INVISIBLE_MARKS)}
{table("kCombiningMarks", ranges({"Mn", "Mc", "Me"}))}
}}  // namespace kestrova::cli
""")
subprocess.run(["clang-format", "-i", out], check=True)
