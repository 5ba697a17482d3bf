# SPDX-License-Identifier: MIT
"""What the package's calls cost beside bare ctypes calls of the same exports.

    KESTROVA_LIBRARY=build/libkestrova.so.4 PYTHONPATH=bindings/python \\
        /usr/bin/python3 bindings/python/bench/bench.py [--seconds S | --smoke]

Each row is set against two bare calls in the same run: the export as the
raw layer declares it, reading nothing back (the floor that no wrapper
reaches), and the same call with the answer that the row reads read and
decoded: what a host that declares the export itself writes to get the
same answer. The targets are set against the second.

- parse_sysinfo() of three device texts (215 bytes, 911 bytes, the
  16-channel text of bench/data), the model, the capability version and
  the first channel's location read; the bare calls parse into a fresh
  record. The row "every field read" reads all of the record's attributes.
- friendly_name() over four identification strings (a friendly-name row,
  a long prefix, the last row, an unsupported device) and over 4096
  different ones of one family; the bare calls map into one buffer made
  beforehand. The row "no argument types" is the cheapest call ctypes can
  make of the export, the one the package makes.
- server_param() over the 4096 strings, its name read; the bare calls
  look up into a fresh record.
- explain_sysinfo() of the 16-channel text: the explanation made and
  nothing read (the members decode when first read), then with its line
  counts read (the whole document decoded), and every line's suggestion
  and the record's model read. The bare call is KestrovaExplain_SysInfo
  and KestrovaExplain_Free; the bare call with its answer read copies the
  document out before it frees it, as a host's own ctypes call would.

Variants run interleaved, round after round, and each keeps its fastest
round: the figure least disturbed by other work on the machine.
docs/performance.md records the table. --smoke runs every variant once,
checks that it answers as its bare call does, and judges no time.
"""

from __future__ import annotations

import argparse
import ctypes
import dataclasses
import pathlib
import sys
import timeit

import kestrova
from kestrova import native

HERE = pathlib.Path(__file__).resolve().parent
TEXTS = {
    "215 B": HERE / "data" / "camera_215.txt",
    "911 B": HERE / "data" / "camera_911.txt",
    "16-channel, 7849 B": HERE.parents[2] / "bench" / "data" / "server_16ch.txt",
}
# A supported device through the friendly-name rows, one through a long
# prefix, the last row, and one that is not supported.
IDS = ["QN5463-ABCDEFGHIJ", "KD5063-1T-MOVA", "KD4107-ABCDEFGHIJ", "XX0000-UNKNOWN"]
# Different strings of one family, each mapping to a name of its own.
MANY_IDS = [f"QN5463-{i:04X}-Z" for i in range(4096)]
FIELDS = [f.name for f in dataclasses.fields(kestrova.SysInfo)]
TARGETS = {"parse_sysinfo(), 215 B": 3.0, "friendly_name": 2.0, "explain_sysinfo(), 16-channel, nothing read": 3.0}


def cases():
    """(row, input, bare call, bare call + answer read, variant, calls a run
    makes) for every row."""
    lib = native.lib
    parse = lib.Kestrova_ParseSysInfo
    rows = []
    for label, path in TEXTS.items():
        text = path.read_bytes()

        def bare(text=text):
            parse(text, ctypes.byref(native.SysInfo()))

        def bare_read(text=text):
            record = native.SysInfo()
            parse(text, ctypes.byref(record))
            return (
                record.Model.decode("utf-8", "replace"),
                record.CapVersion,
                record.Location[0].value.decode("utf-8", "replace"),
            )

        def three(text=text):
            info = kestrova.parse_sysinfo(text)
            return (info.model, info.cap_version, info.location[0])

        def every(text=text):
            info = kestrova.parse_sysinfo(text)
            values = tuple(getattr(info, name) for name in FIELDS)
            return (values[0], values[6], values[2][0])

        rows.append((f"parse_sysinfo(), {label}", bare, bare_read, three, 1))
        rows.append((f"parse_sysinfo(), {label}, every field read", bare, bare_read, every, 1))

    buffer = (ctypes.c_char * native.FRIENDLY_NAME_SIZE)()
    mapping = lib.Kestrova_GetMappingFriendlyName
    undeclared = lib._FuncPtr(("Kestrova_GetMappingFriendlyName", lib))
    undeclared.restype = ctypes.c_int32
    friendly_name = kestrova.friendly_name
    for label, ids in [("4 strings", IDS), ("4096 different strings", MANY_IDS)]:
        encoded = [i.encode() for i in ids]

        def bare(encoded=encoded):
            for i in encoded:
                mapping(i, buffer)

        def bare_read(encoded=encoded):
            for i in encoded:
                if mapping(i, buffer) == 0:
                    buffer.value.decode("utf-8", "replace")

        def bare_undeclared(encoded=encoded):
            for i in encoded:
                undeclared(i, buffer)

        def of_bytes(encoded=encoded):
            for i in encoded:
                friendly_name(i)

        def of_str(ids=ids):
            for i in ids:
                friendly_name(i)

        rows.append((f"friendly_name, no argument types, {label}", bare, bare_read, bare_undeclared, len(ids)))
        rows.append((f"friendly_name(bytes), {label}", bare, bare_read, of_bytes, len(ids)))
        rows.append((f"friendly_name(str), {label}", bare, bare_read, of_str, len(ids)))

    lookup = lib.Kestrova_GetParamForServer
    server_param = kestrova.server_param
    encoded = [i.encode() for i in MANY_IDS]

    def bare_lookup():
        for i in encoded:
            lookup(i, ctypes.byref(native.ServerParam()))

    def bare_lookup_read():
        for i in encoded:
            record = native.ServerParam()
            lookup(i, ctypes.byref(record))
            record.Name.decode("utf-8", "replace")

    def binding_lookup():
        for i in MANY_IDS:
            server_param(i).name

    rows.append(("server_param(str), name read, 4096 different strings", bare_lookup, bare_lookup_read, binding_lookup, 4096))

    explain = native.explain_library()
    explain_text = TEXTS["16-channel, 7849 B"].read_bytes()

    def bare_explain():
        json = ctypes.POINTER(ctypes.c_char)()
        length = ctypes.c_size_t()
        explain.KestrovaExplain_SysInfo(explain_text, len(explain_text), ctypes.byref(json), ctypes.byref(length))
        explain.KestrovaExplain_Free(json)

    def bare_explain_read():
        json = ctypes.POINTER(ctypes.c_char)()
        length = ctypes.c_size_t()
        explain.KestrovaExplain_SysInfo(explain_text, len(explain_text), ctypes.byref(json), ctypes.byref(length))
        try:
            return ctypes.string_at(json, length.value)
        finally:
            explain.KestrovaExplain_Free(json)

    def explained():
        return kestrova.explain_sysinfo(explain_text).raw

    def explained_counts():
        explanation = kestrova.explain_sysinfo(explain_text)
        explanation.line_counts
        return explanation.raw

    def explained_lines():
        explanation = kestrova.explain_sysinfo(explain_text)
        [line.suggestion for line in explanation.lines]
        explanation.record.model
        return explanation.raw

    label = "explain_sysinfo(), 16-channel"
    rows.append((f"{label}, nothing read", bare_explain, bare_explain_read, explained, 1))
    rows.append((f"{label}, line counts read", bare_explain, bare_explain_read, explained_counts, 1))
    rows.append((f"{label}, every line and the record read", bare_explain, bare_explain_read, explained_lines, 1))
    return rows


def check(rows) -> None:
    """Every variant runs, and answers as the bare calls do, before anything
    is timed."""
    for _, bare, bare_read, variant, _ in rows:
        bare()
        assert variant() == bare_read()
    buffer = (ctypes.c_char * native.FRIENDLY_NAME_SIZE)()
    record = native.ServerParam()
    for i in IDS + MANY_IDS:
        status = native.lib.Kestrova_GetMappingFriendlyName(i.encode(), buffer)
        assert kestrova.friendly_name(i) == (buffer.value.decode() if status == 0 else None), i
        assert kestrova.friendly_name(i.encode()) == kestrova.friendly_name(i), i
    for i in MANY_IDS:
        assert native.lib.Kestrova_GetParamForServer(i.encode(), ctypes.byref(record)) == 0, i
        assert kestrova.server_param(i).name == record.Name.decode(), i


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=10.0, help="total time to spend (about)")
    parser.add_argument("--smoke", action="store_true", help="run every variant once; time nothing")
    args = parser.parse_args()

    rows = cases()
    check(rows)
    if args.smoke:
        print(f"python {sys.version.split()[0]}: {len(rows)} variants and their baselines ran once")
        return 0

    # Every function to time once, bare calls shared by their rows.
    runs = {}
    for _, bare, bare_read, variant, calls in rows:
        for run in (bare, bare_read, variant):
            runs.setdefault(run, calls)
    # A round of each is about 10 ms.
    number = {}
    for run in runs:
        one = timeit.timeit(run, number=3) / 3
        number[run] = max(1, int(0.01 / one))
    rounds = max(3, int(args.seconds / (0.01 * len(runs) * 1.3)))
    best = {run: float("inf") for run in runs}
    for _ in range(rounds):
        for run, calls in runs.items():
            seconds = timeit.timeit(run, number=number[run])
            best[run] = min(best[run], seconds / (number[run] * calls))

    print(f"python {sys.version.split()[0]}, {rounds} rounds")
    print("| Call | Binding | Bare call + answer read | Ratio | Target | Met | Bare call | Its ratio |")
    print("|---|---:|---:|---:|---|---|---:|---:|")
    for row, bare, bare_read, variant, _ in rows:
        ratio = best[variant] / best[bare_read]
        target = next((t for name, t in TARGETS.items() if row.startswith(name)), None)
        if "every field" in row or "no argument" in row:
            target = None
        met = "" if target is None else ("yes" if ratio <= target else "**no**")
        print(
            f"| {row} | {best[variant] * 1e9:.0f} ns | {best[bare_read] * 1e9:.0f} ns | {ratio:.2f} "
            f"| {'' if target is None else f'<= {target:g}'} | {met} "
            f"| {best[bare] * 1e9:.0f} ns | {best[variant] / best[bare]:.2f} |"
        )
    return 0


if __name__ == "__main__":
    sys.exit(main())
