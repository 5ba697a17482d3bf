# SPDX-License-Identifier: MIT
"""How the package finds the library, and what it says when it cannot."""

from __future__ import annotations

import os
import pathlib
import re
import shutil
import subprocess
import sys

import pytest

import kestrova
from conftest import REPO
from kestrova import native

PACKAGE = pathlib.Path(kestrova.__file__).resolve().parent
SYSTEM_NAME = "libkestrova.so.4"


@pytest.mark.parametrize(
    "override, bundled, expected",
    [
        ("/opt/host/lib/libkestrova.so.4", True, ["/opt/host/lib/libkestrova.so.4"]),  # only that file
        (None, True, ["BUNDLED", SYSTEM_NAME]),
        (None, False, [SYSTEM_NAME]),
        ("", True, ["BUNDLED", SYSTEM_NAME]),  # set but empty counts as unset
    ],
)
@pytest.mark.skipif(sys.platform != "linux", reason="the names are Linux's")
def test_candidates(monkeypatch, tmp_path, override, bundled, expected):
    there = tmp_path / SYSTEM_NAME
    if bundled:
        there.write_bytes(b"")
    monkeypatch.setattr(native, "bundled_library", lambda: str(there))
    if override is None:
        monkeypatch.delenv("KESTROVA_LIBRARY", raising=False)
    else:
        monkeypatch.setenv("KESTROVA_LIBRARY", override)
    assert native.library_candidates() == [str(there) if c == "BUNDLED" else c for c in expected]


def test_the_bundled_library_is_the_file_beside_the_package():
    name = "kestrova.dll" if sys.platform == "win32" else SYSTEM_NAME
    assert native.bundled_library() == str(PACKAGE / name)


def test_a_missing_file_is_named_with_the_reason(tmp_path):
    missing = str(tmp_path / "libkestrova.so.4")
    with pytest.raises(kestrova.LibraryNotFoundError) as caught:
        native.load_library(missing)
    assert isinstance(caught.value, OSError)
    assert missing in str(caught.value) and "KESTROVA_LIBRARY" in str(caught.value)


def test_a_library_without_the_exports_is_refused():
    libc = "libc.so.6"
    with pytest.raises(kestrova.LibraryNotFoundError, match="libc.so.6: lacks Kestrova_EnumerateSupportingMode"):
        native.load_library(libc)


def test_a_loaded_library_has_every_prototype(library_path):
    lib = native.load_library(library_path)
    for name in native.EXPORTS:
        function = getattr(lib, name)
        assert function.restype is not None and function.argtypes, name
    assert len(native.EXPORTS) == 9


def test_every_version_of_the_bindings_is_the_headers(probe):
    # The version is the header's macros; the bindings' copies are held to
    # them here (the .NET constants by the .NET layout tests), so that a new
    # version fails until every copy follows.
    header = tuple(probe.constants[f"KESTROVA_VERSION_{p}"] for p in ("MAJOR", "MINOR", "PATCH", "BUILD"))
    text = ".".join(map(str, header))
    assert probe.constants["KESTROVA_VERSION_STRING"] == text
    assert native.VERSION == header
    assert kestrova.__version__ == text
    bindings = REPO / "bindings"
    for path, pattern in [
        ("python/pyproject.toml", r'^version = "([^"]*)"$'),
        ("dotnet/src/Kestrova.Net.csproj", r"<Version>([^<]*)</Version>"),
    ]:
        assert re.findall(pattern, (bindings / path).read_text(), re.M) == [text], path


@pytest.mark.parametrize("other", [(3, 0, 0), (4, 3, 0), (4, 1, 9), (5, 2, 0)])
def test_another_major_or_minor_version_is_refused(stand_in, other):
    major, minor, _, _ = native.VERSION
    other = (other[0] - 4 + major, other[1] - 2 + minor, other[2])  # the same steps from today's version
    path = stand_in(*other)
    found = ".".join(map(str, other)) + ".0"
    with pytest.raises(kestrova.LibraryNotFoundError, match=f"{path}: is version {found}; this binding needs {major}.{minor}.x.x"):
        native.load_library(path)


def test_another_patch_of_the_same_minor_version_is_taken(stand_in):
    major, minor, patch, _ = native.VERSION
    lib = native.load_library(stand_in(major, minor, patch + 7))
    assert lib.Kestrova_SetDataFilePath(b"") == 0  # the other calls reach the real library


def run_import(env, cwd=None):
    script = "import kestrova; print(kestrova.native.lib._name)"
    return subprocess.run([sys.executable, "-c", script], env=env, cwd=cwd, capture_output=True, text=True)


def test_a_kestrova_library_that_cannot_be_loaded_is_named_and_nothing_else_is_tried(tmp_path, library_path):
    # The system loader would find a library on LD_LIBRARY_PATH, and the
    # package does not fall back to it.
    nowhere = str(tmp_path / "nowhere.so")
    system = str(pathlib.Path(library_path).resolve().parent)
    env = dict(os.environ, KESTROVA_LIBRARY=nowhere, LD_LIBRARY_PATH=system)
    out = run_import(env)
    assert out.returncode != 0
    last = out.stderr.strip().splitlines()[-1]
    assert last.startswith("kestrova.native.LibraryNotFoundError") and nowhere in last
    assert "KESTROVA_LIBRARY is set, so no other place was tried" in last


@pytest.mark.skipif(sys.platform != "linux", reason="the bundled file is libkestrova.so.4")
def test_a_bundled_library_is_loaded_before_the_systems(tmp_path, library_path):
    # A copy of the package with the library beside it, as a wheel installs it.
    site = tmp_path / "site"
    shutil.copytree(PACKAGE, site / "kestrova", ignore=shutil.ignore_patterns("__pycache__", "*.so*", "*.dll"))
    shutil.copy(pathlib.Path(library_path).resolve(), site / "kestrova" / SYSTEM_NAME)
    env = {k: v for k, v in os.environ.items() if k != "KESTROVA_LIBRARY"}
    env.update(PYTHONPATH=str(site), LD_LIBRARY_PATH="")
    out = run_import(env, cwd=tmp_path)
    assert out.returncode == 0, out.stderr
    assert out.stdout.strip() == str(site / "kestrova" / SYSTEM_NAME)


def test_the_import_fails_naming_everything_it_tried(tmp_path):
    site = tmp_path / "site"
    shutil.copytree(PACKAGE, site / "kestrova", ignore=shutil.ignore_patterns("__pycache__", "*.so*", "*.dll"))
    env = {k: v for k, v in os.environ.items() if k != "KESTROVA_LIBRARY"}
    env.update(PYTHONPATH=str(site), LD_LIBRARY_PATH="")
    out = run_import(env, cwd=tmp_path)
    if out.returncode == 0:
        pytest.skip("libkestrova.so.4 is installed where the system loader finds it")
    assert "LibraryNotFoundError" in out.stderr
    assert f"tried {SYSTEM_NAME}: " in out.stderr and "set KESTROVA_LIBRARY" in out.stderr
