# SPDX-License-Identifier: MIT
"""What kestrova.friendly_name() costs beyond a bare ctypes call of the export.

    KESTROVA_LIBRARY=build/libkestrova.so.4 PYTHONPATH=bindings/python \\
        /usr/bin/python3 bindings/python/bench/bench_friendly_name.py [--seconds S]

Every variant maps the same identification strings; the bare calls reuse one
buffer made beforehand and read nothing back, so they are the floor that no
wrapper can reach. Variants run interleaved, round after round, and each
keeps its fastest round: the figure least disturbed by other work on the
machine. The ratios are what docs/performance.md records.
"""

from __future__ import annotations

import argparse
import ctypes
import sys
import timeit

import kestrova
from kestrova import native

# A supported device through the friendly-name rows, one through a long
# prefix, and one that is not supported.
IDS = ["QN5463-ABCDEFGHIJ", "KD5063-1T-MOVA", "KD4107-ABCDEFGHIJ", "XX0000-UNKNOWN"]


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=10.0, help="total time to spend (about)")
    args = parser.parse_args()

    ids_bytes = [i.encode() for i in IDS]
    buffer = (ctypes.c_char * native.FRIENDLY_NAME_SIZE)()
    declared = native.lib.Kestrova_GetMappingFriendlyName
    undeclared = native.lib._FuncPtr(("Kestrova_GetMappingFriendlyName", native.lib))
    undeclared.restype = ctypes.c_int32
    friendly_name = kestrova.friendly_name

    def bare_declared() -> None:
        for i in ids_bytes:
            declared(i, buffer)

    def bare_undeclared() -> None:
        for i in ids_bytes:
            undeclared(i, buffer)

    def binding_bytes() -> None:
        for i in ids_bytes:
            friendly_name(i)

    def binding_str() -> None:
        for i in IDS:
            friendly_name(i)

    variants = {
        "bare call, declared prototype": bare_declared,
        "bare call, no argument types": bare_undeclared,
        "friendly_name(bytes)": binding_bytes,
        "friendly_name(str)": binding_str,
    }
    # Calibrate one round to about 20 ms of the slowest variant.
    number = max(1, int(0.02 / (timeit.timeit(binding_str, number=1000) / 1000)))
    rounds = max(3, int(args.seconds / (0.02 * len(variants) * 1.5)))
    best = {name: float("inf") for name in variants}
    for _ in range(rounds):
        for name, run in variants.items():
            seconds = timeit.timeit(run, number=number)
            best[name] = min(best[name], seconds / (number * len(IDS)))

    declared_floor = best["bare call, declared prototype"]
    undeclared_floor = best["bare call, no argument types"]
    print(f"python {sys.version.split()[0]}, {rounds} rounds of {number * len(IDS)} calls")
    print("| Call | ns per call | Ratio to the declared bare call | Ratio to the undeclared bare call |")
    print("|---|---:|---:|---:|")
    for name, seconds in best.items():
        print(
            f"| {name} | {seconds * 1e9:.0f} | {seconds / declared_floor:.2f} "
            f"| {seconds / undeclared_floor:.2f} |"
        )
    return 0


if __name__ == "__main__":
    sys.exit(main())
