# SPDX-License-Identifier: MIT
"""Fixtures shared by the binding's tests.

The tests load the library the package loads: the file that
KESTROVA_LIBRARY names, or libkestrova.so.4 through the system loader.
"""

from __future__ import annotations

import ctypes
import pathlib
import shutil
import subprocess
from typing import Callable, Dict, Tuple

import pytest

import kestrova

REPO = pathlib.Path(__file__).resolve().parents[3]
PROBES = REPO / "bindings" / "probes"


def c_compiler() -> str:
    compiler = shutil.which("cc") or shutil.which("gcc") or shutil.which("clang")
    if compiler is None:
        pytest.skip("no C compiler to read the header with")
    return compiler


@pytest.fixture(scope="session")
def library_path() -> str:
    """The path (or name) of the library that the package loaded."""
    return kestrova.native.lib._name


@pytest.fixture(scope="session")
def header() -> pathlib.Path:
    """The public header, when the tests run from the source tree."""
    path = REPO / "include" / "kestrova.h"
    if not path.is_file():
        pytest.skip("the public header is not beside these tests")
    return path


@pytest.fixture(scope="session")
def direct(library_path: str) -> ctypes.CDLL:
    """The library with prototypes declared here, independently of the
    package's raw layer: what a host that writes its own ctypes calls has."""
    lib = ctypes.CDLL(library_path)
    i32, p = ctypes.c_int32, ctypes.c_void_p
    for name, args in {
        "Kestrova_GetMappingFriendlyName": [ctypes.c_char_p, p],
        "Kestrova_GetParamForServer": [ctypes.c_char_p, p],
        "Kestrova_GetParamForServerByFriendlyName": [ctypes.c_char_p, p],
        "Kestrova_ParseSysInfo": [ctypes.c_char_p, p],
        "Kestrova_EnumerateSupportingMode": [p, p],
        "Kestrova_FreeFriendlyNameList": [p],
    }.items():
        getattr(lib, name).restype = i32
        getattr(lib, name).argtypes = args
    return lib


class Probe:
    """The header as the C compiler sees it (bindings/probes/layout_probe.c):
    ``records[name] == (size, {field: (offset, width)})`` with the fields
    in declaration order, and ``constants[name]``, an int or, for the
    version string, a str."""

    def __init__(self, output: str) -> None:
        self.records: Dict[str, Tuple[int, Dict[str, Tuple[int, int]]]] = {}
        self.constants: Dict[str, object] = {}
        for line in output.splitlines():
            first, second, third = line.split(" ", 2)
            if first == "=":
                self.constants[second] = int(third) if third.lstrip("-").isdigit() else third
            elif second == "-":
                self.records[first] = (int(third.split()[1]), {})
            else:
                offset, width = third.split()
                self.records[first][1][second] = (int(offset), int(width))


@pytest.fixture(scope="session")
def probe(header: pathlib.Path, tmp_path_factory) -> Probe:
    out = tmp_path_factory.mktemp("probe")
    program = out / "layout_probe"
    subprocess.run(
        [c_compiler(), "-std=c99", f"-I{header.parent}", str(PROBES / "layout_probe.c"), "-o", str(program)],
        check=True,
    )
    return Probe(subprocess.run([str(program)], check=True, capture_output=True, text=True).stdout)


@pytest.fixture(scope="session")
def stand_in(header: pathlib.Path, library_path: str, tmp_path_factory) -> Callable[[int, int, int], str]:
    """Builds another release of the library, reporting the version given
    and answering the other calls with the real library: its path."""
    real = pathlib.Path(library_path).resolve()
    if not real.is_file():
        pytest.skip("the library the package loaded has no path to link a stand-in with")
    out = tmp_path_factory.mktemp("stand-in")

    def build(major: int, minor: int, patch: int) -> str:
        library = out / f"libstand-in-{major}.{minor}.{patch}.so"
        if not library.exists():
            subprocess.run(
                [c_compiler(), "-std=c99", "-shared", "-fPIC", f"-I{header.parent}",
                 f"-DSTAND_IN_MAJOR={major}", f"-DSTAND_IN_MINOR={minor}", f"-DSTAND_IN_PATCH={patch}",
                 str(PROBES / "stand_in_library.c"), "-o", str(library),
                 "-Wl,--no-as-needed", str(real), f"-Wl,-rpath,{real.parent}"],
                check=True,
            )  # fmt: skip
        return str(library)

    return build
