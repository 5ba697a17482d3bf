# SPDX-License-Identifier: MIT
"""How the package finds the library, and what it says when it cannot."""

from __future__ import annotations

import os
import subprocess
import sys

import pytest

import kestrova
from kestrova import native


def test_candidates_put_the_environment_first(monkeypatch):
    monkeypatch.setenv("KESTROVA_LIBRARY", "/opt/host/lib/libkestrova.so.4")
    assert native.library_candidates() == ["/opt/host/lib/libkestrova.so.4", "libkestrova.so.4"]
    monkeypatch.delenv("KESTROVA_LIBRARY")
    assert native.library_candidates() == ["libkestrova.so.4"]
    monkeypatch.setenv("KESTROVA_LIBRARY", "")  # set but empty counts as unset
    assert native.library_candidates() == ["libkestrova.so.4"]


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


def test_the_import_fails_naming_everything_it_tried(tmp_path):
    env = dict(os.environ, KESTROVA_LIBRARY=str(tmp_path / "nowhere.so"), LD_LIBRARY_PATH="")
    out = subprocess.run([sys.executable, "-c", "import kestrova"], env=env, capture_output=True, text=True)
    if out.returncode == 0:
        pytest.skip("libkestrova.so.4 is installed where the system loader finds it")
    assert "LibraryNotFoundError" in out.stderr
    assert str(tmp_path / "nowhere.so") in out.stderr and "libkestrova.so.4" in out.stderr
