# SPDX-License-Identifier: MIT
"""The raw layer: the C interface of kestrova.h and kestrova_explain.h as
ctypes declares it.

Everything here mirrors the headers one to one: the status codes and buffer
sizes, the ``ServerParam`` and ``SysInfo`` records with their C field names,
the nine exports with their C prototypes, and the explanation library's
three. Nothing is converted or
checked beyond what ctypes itself does; the package's own functions
(``kestrova.friendly_name`` and friends) are built on top of this module.

The records' layouts are checked when this module is imported: a record of
the wrong size, or a field at another offset than the one the library
writes, would make every call read or write the wrong bytes, so the import
fails instead. For the same reason a library of another major or minor
version than ``VERSION`` is not loaded.
"""

from __future__ import annotations

import ctypes
import os
import struct
import sys
import threading
from typing import Callable, Dict, List, Optional, Sequence, Tuple

__all__ = [
    "STATUS_OK",
    "STATUS_NOT_FOUND",
    "STATUS_OUT_OF_MEMORY",
    "FRIENDLY_NAME_SIZE",
    "FRIENDLY_NAME_BLOCK_SIZE",
    "FRIENDLY_NAME_COUNT",
    "DATA_FILE_PATH_SIZE",
    "SYSINFO_CHANNELS",
    "SYSINFO_PRESET_SLOTS",
    "SERVER_PARAM_SIZE",
    "SYSINFO_SIZE",
    "SERVER_PARAM_OFFSETS",
    "SYSINFO_OFFSETS",
    "ServerParam",
    "SysInfo",
    "VERSION",
    "LibraryNotFoundError",
    "EXPORTS",
    "bundled_library",
    "library_candidates",
    "load_library",
    "lib",
    "EXPLAIN_EXPORTS",
    "explain_library_candidates",
    "load_explain_library",
    "explain_library",
]

#: The version of the header that this layer mirrors, (major, minor, patch,
#: build), held to its macros by the tests. A library of another major or
#: minor version is refused at load.
VERSION = (4, 2, 0, 2)

# Status codes: every export returns one of these as a signed 32-bit value.
STATUS_OK = 0
STATUS_NOT_FOUND = -1
STATUS_OUT_OF_MEMORY = -0x7FFFFFFE  # 0x80000002

# Buffer sizes the caller provides, and the list's shape.
FRIENDLY_NAME_SIZE = 12  # 11 characters and a NUL
FRIENDLY_NAME_BLOCK_SIZE = 20  # each entry of the friendly-name list
FRIENDLY_NAME_COUNT = 91  # KESTROVA_FRIENDLY_NAME_COUNT, held to it by the tests
DATA_FILE_PATH_SIZE = 260

SYSINFO_CHANNELS = 16
SYSINFO_PRESET_SLOTS = 20

SERVER_PARAM_SIZE = 496
SYSINFO_SIZE = 11208

_c_int32 = ctypes.c_int32
_c_char = ctypes.c_char


class ServerParam(ctypes.Structure):
    """``ServerParam``: a device family's fixed parameters, 496 bytes."""

    _fields_ = [
        ("Name", _c_char * 40),
        ("CameraNumber", _c_int32),
        ("UartNumber", _c_int32),
        ("DINumber", _c_int32),
        ("DONumber", _c_int32),
        ("VideoCodec", _c_int32),
        ("AudioCodec", _c_int32),
        ("VideoPath", _c_char * 40),
        ("DownstreamPath", _c_char * 40),
        ("UpstreamPath", _c_char * 40),
        ("QuadPath", _c_char * 40),
        ("CameraControlPath", _c_char * 40),
        ("RecallPath", _c_char * 40),
        ("PresetPath", _c_char * 40),
        ("GetDIPath", _c_char * 40),
        ("SetDOPath", _c_char * 40),
        ("SendDataPath", _c_char * 40),
        ("FamilyCode", _c_int32),
        ("FamilyText", _c_char * 12),
        ("FamilyValue", _c_int32 * 4),
    ]


class SysInfo(ctypes.Structure):
    """``SysInfo``: what the parser understood of a system-information text,
    11208 bytes."""

    _fields_ = [
        ("Model", _c_char * 41),
        ("HostName", _c_char * 33),
        ("Location", (_c_char * 33) * SYSINFO_CHANNELS),
        ("Preset", ((_c_char * 32) * SYSINFO_PRESET_SLOTS) * SYSINFO_CHANNELS),
        ("RTSPAccessName", _c_char * 256),
        ("Reserved", _c_char * 2),
        ("PTZEnabled", _c_int32 * SYSINFO_CHANNELS),
        ("CapVersion", _c_int32),
        ("Event", _c_int32),
        ("RTSPPort", _c_int32),
        ("CameraNumber", _c_int32),
        ("UartNumber", _c_int32),
        ("DINumber", _c_int32),
        ("DONumber", _c_int32),
        ("VideoCodec", _c_int32),
        ("AudioCodec", _c_int32),
        ("MotionDetectionMethod", _c_int32),
        ("StreamingProtocol", _c_int32),
    ]


# Every field's byte offset and width as the library writes it, written out
# here rather than taken from ctypes, so that a ctypes declaration that
# drifts (a width, an order, padding) is caught.
SERVER_PARAM_OFFSETS: Dict[str, Tuple[int, int]] = {
    "Name": (0, 40),
    "CameraNumber": (40, 4),
    "UartNumber": (44, 4),
    "DINumber": (48, 4),
    "DONumber": (52, 4),
    "VideoCodec": (56, 4),
    "AudioCodec": (60, 4),
    "VideoPath": (64, 40),
    "DownstreamPath": (104, 40),
    "UpstreamPath": (144, 40),
    "QuadPath": (184, 40),
    "CameraControlPath": (224, 40),
    "RecallPath": (264, 40),
    "PresetPath": (304, 40),
    "GetDIPath": (344, 40),
    "SetDOPath": (384, 40),
    "SendDataPath": (424, 40),
    "FamilyCode": (464, 4),
    "FamilyText": (468, 12),
    "FamilyValue": (480, 16),
}

SYSINFO_OFFSETS: Dict[str, Tuple[int, int]] = {
    "Model": (0, 41),
    "HostName": (41, 33),
    "Location": (74, 16 * 33),
    "Preset": (602, 16 * 20 * 32),
    "RTSPAccessName": (10842, 256),
    "Reserved": (11098, 2),
    "PTZEnabled": (11100, 64),
    "CapVersion": (11164, 4),
    "Event": (11168, 4),
    "RTSPPort": (11172, 4),
    "CameraNumber": (11176, 4),
    "UartNumber": (11180, 4),
    "DINumber": (11184, 4),
    "DONumber": (11188, 4),
    "VideoCodec": (11192, 4),
    "AudioCodec": (11196, 4),
    "MotionDetectionMethod": (11200, 4),
    "StreamingProtocol": (11204, 4),
}


def _check_layout(record: type, size: int, offsets: Dict[str, Tuple[int, int]]) -> None:
    name = record.__name__
    if ctypes.sizeof(record) != size:
        raise ImportError(
            f"kestrova: ctypes lays out {name} in {ctypes.sizeof(record)} bytes; "
            f"the library writes {size}"
        )
    declared = [f[0] for f in record._fields_]  # type: ignore[attr-defined]
    if declared != list(offsets):
        raise ImportError(f"kestrova: {name} declares the fields {declared}")
    for field, (offset, width) in offsets.items():
        descriptor = getattr(record, field)
        if (descriptor.offset, descriptor.size) != (offset, width):
            raise ImportError(
                f"kestrova: {name}.{field} is at byte {descriptor.offset} "
                f"({descriptor.size} bytes); the library has it at byte {offset} "
                f"({width} bytes)"
            )
    # The fields tile the record: no gap and no overlap.
    end = 0
    for field, (offset, width) in offsets.items():
        if offset != end:
            raise ImportError(f"kestrova: {name}.{field} does not follow the field before it")
        end = offset + width
    if end != size:
        raise ImportError(f"kestrova: {name}'s fields end at byte {end}, not {size}")


_check_layout(ServerParam, SERVER_PARAM_SIZE, SERVER_PARAM_OFFSETS)
_check_layout(SysInfo, SYSINFO_SIZE, SYSINFO_OFFSETS)


class LibraryNotFoundError(OSError):
    """The shared library could not be loaded; the message names every
    place that was tried and why each failed."""


def _uses_stdcall() -> bool:
    # The 32-bit Windows DLL exports __stdcall functions; everywhere else
    # the platform's C convention applies.
    return sys.platform == "win32" and struct.calcsize("P") == 4


def _library_file_name() -> str:
    if sys.platform == "win32":
        return "kestrova.dll"
    if sys.platform == "darwin":
        return "libkestrova.4.dylib"
    return "libkestrova.so.4"


def bundled_library() -> str:
    """The path of the library that a wheel bundles inside the package,
    beside this module: ``kestrova/libkestrova.so.4`` on Linux,
    ``kestrova/kestrova.dll`` on Windows. The file need not be there."""
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), _library_file_name())


def _explain_library_file_name() -> str:
    if sys.platform == "win32":
        return "kestrova_explain.dll"
    if sys.platform == "darwin":
        return "libkestrova_explain.1.dylib"
    return "libkestrova_explain.so.1"


def library_candidates() -> List[str]:
    """The names or paths that ``load_library()`` tries, in order.

    When the ``KESTROVA_LIBRARY`` environment variable is set (and not
    empty), only the file it names. Otherwise the library bundled beside
    the package when a wheel put one there, then the platform's name for
    the library, which the system loader looks up (on Windows in the
    application's and the system's directories and those added with
    ``os.add_dll_directory()``, not on ``PATH``)."""
    override = os.environ.get("KESTROVA_LIBRARY")
    if override:
        return [override]
    candidates = []
    bundled = bundled_library()
    if os.path.exists(bundled):
        candidates.append(bundled)
    candidates.append(_library_file_name())
    return candidates


# (name, result, argument types), in export-ordinal order.
_PROTOTYPES: Sequence[Tuple[str, object, Sequence[object]]] = (
    (
        "Kestrova_EnumerateSupportingMode",
        _c_int32,
        (ctypes.POINTER(ctypes.POINTER(ctypes.c_char_p)), ctypes.POINTER(_c_int32)),
    ),
    ("Kestrova_FreeFriendlyNameList", _c_int32, (ctypes.POINTER(ctypes.POINTER(ctypes.c_char_p)),)),
    ("Kestrova_GetDataFilePath", _c_int32, (ctypes.POINTER(_c_char),)),
    ("Kestrova_GetMappingFriendlyName", _c_int32, (ctypes.c_char_p, ctypes.POINTER(_c_char))),
    ("Kestrova_GetParamForServer", _c_int32, (ctypes.c_char_p, ctypes.POINTER(ServerParam))),
    (
        "Kestrova_GetParamForServerByFriendlyName",
        _c_int32,
        (ctypes.c_char_p, ctypes.POINTER(ServerParam)),
    ),
    ("Kestrova_GetVersionInfo", _c_int32, (ctypes.POINTER(ctypes.c_uint8),) * 4),
    ("Kestrova_ParseSysInfo", _c_int32, (ctypes.c_char_p, ctypes.POINTER(SysInfo))),
    ("Kestrova_SetDataFilePath", _c_int32, (ctypes.c_char_p,)),
)

#: The nine exports, in the order of their ordinals.
EXPORTS: Tuple[str, ...] = tuple(p[0] for p in _PROTOTYPES)


def _library_version(library: ctypes.CDLL) -> Tuple[int, int, int, int]:
    parts = [ctypes.c_uint8() for _ in range(4)]
    status = library.Kestrova_GetVersionInfo(*(ctypes.byref(p) for p in parts))
    if status != STATUS_OK:
        raise OSError(f"Kestrova_GetVersionInfo returned status {status}")
    return (parts[0].value, parts[1].value, parts[2].value, parts[3].value)


def load_library(path: Optional[str] = None) -> ctypes.CDLL:
    """Loads the library and declares the nine exports' prototypes on it.

    With ``path``, only that file is tried; otherwise the candidates of
    ``library_candidates()``. A library is taken when it has the nine
    exports and reports the major and minor version of ``VERSION``; the
    patch and build may differ. Raises ``LibraryNotFoundError`` naming each
    candidate and why it was not taken when none is.
    """
    candidates = [path] if path is not None else library_candidates()

    def wrong_version(library: ctypes.CDLL) -> Optional[str]:
        found = _library_version(library)
        if found[:2] != VERSION[:2]:
            return (
                f"is version {'.'.join(map(str, found))}; this binding needs "
                f"{VERSION[0]}.{VERSION[1]}.x.x"
            )
        return None

    return _load_first(
        candidates, _PROTOTYPES, "KESTROVA_LIBRARY", path, "the kestrova library", wrong_version
    )


def _load_first(
    candidates: Sequence[str],
    prototypes: Sequence[Tuple[str, object, Sequence[object]]],
    variable: str,
    path: Optional[str],
    what: str,
    refuse: Optional[Callable[[ctypes.CDLL], Optional[str]]] = None,
) -> ctypes.CDLL:
    """The first of ``candidates`` that loads and has every export of
    ``prototypes``, with those prototypes declared on it, and that
    ``refuse`` (called after the prototypes are declared) has no reason
    against; an ``OSError`` it raises is a reason too. Raises
    ``LibraryNotFoundError`` naming each candidate and why it was not taken
    when none is; the hint names ``variable``, the environment variable
    that chooses the library."""
    loader = ctypes.WinDLL if _uses_stdcall() else ctypes.CDLL  # type: ignore[attr-defined]
    failures = []
    for candidate in candidates:
        try:
            library = loader(candidate)
        except OSError as error:
            failures.append(f"{candidate}: {error}")
            continue
        missing = [p[0] for p in prototypes if not hasattr(library, p[0])]
        if missing:
            failures.append(f"{candidate}: lacks {', '.join(missing)}")
            continue
        for name, restype, argtypes in prototypes:
            function = getattr(library, name)
            function.restype = restype
            function.argtypes = list(argtypes)
        try:
            reason = refuse(library) if refuse is not None else None
        except OSError as error:
            reason = str(error)
        if reason is not None:
            failures.append(f"{candidate}: {reason}")
            continue
        return library
    hint = (
        f"{variable} is set, so no other place was tried"
        if os.environ.get(variable) and path is None
        else f"set {variable} to the library's path"
    )
    raise LibraryNotFoundError(
        f"kestrova: cannot load {what}; tried " + "; ".join(failures) + f" ({hint})"
    )


#: The library this process uses, loaded when the module is imported.
lib: ctypes.CDLL = load_library()


# --- The explanation library ------------------------------------------------
# libkestrova_explain (kestrova_explain.dll) says, line by line, what a parse
# of a text did, and why an identification string maps as it does, as a JSON
# document. It is a library of its own, loaded when it is first needed, so
# that a machine with only the kestrova library still imports the package.

_json_out = ctypes.POINTER(ctypes.POINTER(_c_char))
_EXPLAIN_PROTOTYPES: Sequence[Tuple[str, object, Sequence[object]]] = (
    (
        "KestrovaExplain_SysInfo",
        _c_int32,
        (ctypes.c_char_p, ctypes.c_size_t, _json_out, ctypes.POINTER(ctypes.c_size_t)),
    ),
    ("KestrovaExplain_Id", _c_int32, (ctypes.c_char_p, _json_out, ctypes.POINTER(ctypes.c_size_t))),
    ("KestrovaExplain_Free", None, (ctypes.POINTER(_c_char),)),
)

#: The explanation library's three exports, in the order of their ordinals.
EXPLAIN_EXPORTS: Tuple[str, ...] = tuple(p[0] for p in _EXPLAIN_PROTOTYPES)


def explain_library_candidates() -> List[str]:
    """The names or paths that ``load_explain_library()`` tries, in order.

    When the ``KESTROVA_EXPLAIN_LIBRARY`` environment variable is set (and
    not empty), only the file it names. Otherwise the explanation library
    in the folder of the kestrova library that the package loaded, when it
    was loaded from a path (the file ``KESTROVA_LIBRARY`` names, or the one
    a wheel bundles beside the package), so that the two come from one
    build; then the platform's name for it, which the system loader looks
    up."""
    override = os.environ.get("KESTROVA_EXPLAIN_LIBRARY")
    if override:
        return [override]
    name = _explain_library_file_name()
    candidates = []
    if _lib_folder is not None:
        beside = os.path.join(_lib_folder, name)
        if os.path.exists(beside):
            candidates.append(beside)
    candidates.append(name)
    return candidates


def load_explain_library(path: Optional[str] = None) -> ctypes.CDLL:
    """Loads the explanation library and declares its three exports'
    prototypes on it: only ``path`` when given, otherwise the candidates of
    ``explain_library_candidates()``. Raises ``LibraryNotFoundError``
    naming each candidate and why it was not taken when none is."""
    candidates = [path] if path is not None else explain_library_candidates()
    return _load_first(
        candidates, _EXPLAIN_PROTOTYPES, "KESTROVA_EXPLAIN_LIBRARY", path, "the explanation library"
    )


# The folder of the kestrova library when it was loaded from a path, taken
# now: a relative KESTROVA_LIBRARY means the working folder of the import.
_lib_folder: Optional[str] = (
    os.path.dirname(os.path.abspath(lib._name)) if isinstance(lib._name, str) and os.path.dirname(lib._name) else None
)
_explain_lib: Optional[ctypes.CDLL] = None
_explain_lock = threading.Lock()


def explain_library() -> ctypes.CDLL:
    """The explanation library this process uses, loaded by the first call
    (from any thread) that succeeds; a call that cannot load it raises
    ``LibraryNotFoundError``, and the next call tries again."""
    global _explain_lib
    library = _explain_lib
    if library is None:
        with _explain_lock:
            if _explain_lib is None:
                _explain_lib = load_explain_library()
            library = _explain_lib
    return library
