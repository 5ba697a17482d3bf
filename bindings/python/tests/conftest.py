# SPDX-License-Identifier: MIT
"""Fixtures shared by the binding's tests.

The tests load the library the package loads: the file that
KESTROVA_LIBRARY names, or libkestrova.so.4 through the system loader.
"""

from __future__ import annotations

import ctypes
import pathlib

import pytest

import kestrova

REPO = pathlib.Path(__file__).resolve().parents[3]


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
