# SPDX-License-Identifier: MIT
"""kestrova: what a networked video device can do and how to address it.

A binding of the kestrova shared library on ctypes::

    import kestrova
    param = kestrova.server_param("KD5063-1K0001XY")
    if param is not None:
        print(param.name, param.camera_number, param.video_path)
    info = kestrova.parse_sysinfo(open("sysinfo.txt", "rb").read())
    for line in kestrova.explain_sysinfo(open("sysinfo.txt", "rb").read()).lines:
        if line.outcome is not kestrova.LineOutcome.TAKEN:
            print(line.line, line.outcome.value, line.message)

The library is loaded when the package is imported: the file named by the
``KESTROVA_LIBRARY`` environment variable when it is set (and no other),
otherwise the library a wheel bundles beside this module
(``kestrova/libkestrova.so.4``, ``kestrova/kestrova.dll`` on Windows), then
``libkestrova.so.4`` (``kestrova.dll``) through the system loader. A
library of another major or minor version than the package's is refused.
``kestrova.native`` is the raw layer, the C interface as ctypes declares
it. The explanation library (``libkestrova_explain.so.1``,
``kestrova_explain.dll``) is loaded when an explanation is first asked
for: the file named by ``KESTROVA_EXPLAIN_LIBRARY`` when it is set,
otherwise the one in the kestrova library's folder, then the system
loader's.

Texts. The library reads and writes 8-bit text. An identification string,
friendly name, system-information text or path may be given as ``bytes``
or ``bytearray``, which go to the library unchanged, or as ``str``, which
is encoded with UTF-8 unless the ``encoding`` keyword names another codec;
a path may also be a path object (``os.PathLike``). Texts read back
are decoded with the same encoding, bytes it cannot decode replaced by
U+FFFD. A text with a NUL character inside raises ``ValueError`` (the
library would see only what comes before it); any other type raises
``TypeError``.

Errors. A device or name the library does not know gives ``None``; the
library's out-of-memory status raises ``MemoryError``, and any other
failure status ``KestrovaError``.
"""

from __future__ import annotations

import ctypes
import os
import threading
from typing import List, Optional, Tuple, Union

from . import native
from .flags import AudioCodec, StreamingProtocol, VideoCodec
from .explain import (
    ExplainedLine,
    IdExplanation,
    LineCounts,
    LineOutcome,
    LongCode,
    SysInfoExplanation,
    TextWarning,
)
from .explain import id_explanation as _id_explanation
from .explain import sysinfo_explanation as _sysinfo_explanation
from .native import LibraryNotFoundError
from .records import DEFAULT_ENCODING, DEFAULT_ERRORS, ServerParam, SysInfo
from .records import _may_decode_later, _record_of

__all__ = [
    "version",
    "friendly_name",
    "server_param",
    "server_param_by_name",
    "models",
    "parse_sysinfo",
    "data_file_path",
    "set_data_file_path",
    "explain_sysinfo",
    "explain_id",
    "ServerParam",
    "SysInfo",
    "SysInfoExplanation",
    "IdExplanation",
    "ExplainedLine",
    "LineOutcome",
    "LineCounts",
    "TextWarning",
    "LongCode",
    "VideoCodec",
    "AudioCodec",
    "StreamingProtocol",
    "KestrovaError",
    "LibraryNotFoundError",
    "DEFAULT_ENCODING",
    "native",
]

__version__ = ".".join(map(str, native.VERSION))

#: What the functions accept as a text.
Text = Union[str, bytes]

_lib = native.lib
_OK = native.STATUS_OK
_NOT_FOUND = native.STATUS_NOT_FOUND
_OUT_OF_MEMORY = native.STATUS_OUT_OF_MEMORY
_FriendlyNameBuffer = ctypes.c_char * native.FRIENDLY_NAME_SIZE
_DataFilePathBuffer = ctypes.c_char * native.DATA_FILE_PATH_SIZE


def _unconverted(name: str):
    """The export called through a second function object without argument
    types. The calls a host makes per device or text use these: their
    arguments are always bytes and a char buffer, which ctypes passes as
    pointers as they stand, and the declared prototype's conversions would
    cost about a third of a lookup."""
    function = _lib._FuncPtr((name, _lib))
    function.restype = ctypes.c_int32
    return function


_map_friendly_name = _unconverted("Kestrova_GetMappingFriendlyName")
_lookups = {
    name: _unconverted(name)
    for name in ("Kestrova_GetParamForServer", "Kestrova_GetParamForServerByFriendlyName")
}
# A lookup or a parse writes into a char buffer of the record's size, whose
# bytes become the record's raw; ctypes allocates it as it allocates the
# record type (a block aligned for any type), so the library's int32 fields
# are as aligned as in a record.
_ServerParamBuffer = ctypes.c_char * native.SERVER_PARAM_SIZE
_parse_sysinfo = _unconverted("Kestrova_ParseSysInfo")
_SysInfoBuffer = ctypes.c_char * native.SYSINFO_SIZE
# The library's stored path is unguarded: a set must not overlap another
# set or a get. ctypes lets go of the interpreter lock during a call, so
# the package holds this lock around every path call of every thread.
_data_file_path_lock = threading.Lock()


class KestrovaError(Exception):
    """A call returned a failure status that the function does not expect.

    ``function`` names the export and ``status`` holds its status as a
    signed 32-bit number."""

    def __init__(self, function: str, status: int) -> None:
        super().__init__(f"{function} returned status {status} (0x{status & 0xFFFFFFFF:08X})")
        self.function = function
        self.status = status


def _fail(function: str, status: int) -> Exception:
    if status == _OUT_OF_MEMORY:
        return MemoryError(f"{function}: the library is out of memory")
    return KestrovaError(function, status)


def _text_arg(value: object, encoding: str, what: str, nul: bool = False) -> bytes:
    """The bytes that the library is given for a text argument; with
    ``nul``, a NUL inside is allowed (the library is given the length)."""
    if type(value) is bytes:
        data = value
    elif isinstance(value, str):
        # str's own encode, which gives bytes: a subclass's could give
        # anything, and the calls that pass these bytes unconverted would
        # hand the library whatever it gave.
        data = str.encode(value, encoding)
    elif isinstance(value, (bytes, bytearray)):
        data = bytes(value)
    else:
        raise TypeError(f"{what} must be str, bytes or bytearray, not {type(value).__name__}")
    if not nul and 0 in data:
        raise ValueError(f"{what} holds a NUL character")
    return data


def version() -> Tuple[int, int, int, int]:
    """The library's version as (major, minor, patch, build); its major and
    minor are those of ``native.VERSION``, the package's own."""
    parts = [ctypes.c_uint8() for _ in range(4)]
    status = _lib.Kestrova_GetVersionInfo(*(ctypes.byref(p) for p in parts))
    if status != _OK:
        raise _fail("Kestrova_GetVersionInfo", status)
    return (parts[0].value, parts[1].value, parts[2].value, parts[3].value)


def friendly_name(id: Text, *, encoding: str = DEFAULT_ENCODING) -> Optional[str]:
    """The 11-character friendly name that a device's identification string
    maps to, or ``None`` for a device the library does not support."""
    if type(id) is str:
        data = id.encode(encoding)
    elif type(id) is bytes:
        data = id
    else:
        data = _text_arg(id, encoding, "id")
    if 0 in data:
        raise ValueError("id holds a NUL character")
    buffer = _FriendlyNameBuffer()
    status = _map_friendly_name(data, buffer)
    if status == _OK:
        return buffer.value.decode(encoding, DEFAULT_ERRORS)
    if status == _NOT_FOUND:
        return None
    raise _fail("Kestrova_GetMappingFriendlyName", status)


def _server_param(function_name: str, text: bytes, encoding: str) -> Optional[ServerParam]:
    record = _ServerParamBuffer()  # cleared: every byte after a text's NUL stays zero
    status = _lookups[function_name](text, record)
    if status == _OK:
        # The fields are decoded as they are first read.
        return _record_of(ServerParam, record.raw, encoding)
    if status == _NOT_FOUND:
        return None
    raise _fail(function_name, status)


def server_param(id: Text, *, encoding: str = DEFAULT_ENCODING) -> Optional[ServerParam]:
    """The parameters of the family of the device that the identification
    string names, ``name`` holding its friendly name; ``None`` for a device
    the library does not support."""
    return _server_param("Kestrova_GetParamForServer", _text_arg(id, encoding, "id"), encoding)


def server_param_by_name(name: Text, *, encoding: str = DEFAULT_ENCODING) -> Optional[ServerParam]:
    """The parameters of the family of the first friendly name that begins
    ``name`` (``"QN5463"``, ``"KD8101-TRIQ"``), ``name`` itself in the
    record's ``name`` (at most 39 bytes of it); ``None`` when no friendly
    name begins it."""
    return _server_param(
        "Kestrova_GetParamForServerByFriendlyName", _text_arg(name, encoding, "name"), encoding
    )


def models(*, encoding: str = DEFAULT_ENCODING) -> List[str]:
    """Every supported friendly name, in the library's table order
    (``native.FRIENDLY_NAME_COUNT`` names; one of them is listed twice).
    Raises ``MemoryError`` when the library cannot allocate the list."""
    names = ctypes.POINTER(ctypes.c_char_p)()
    count = ctypes.c_int32()
    status = _lib.Kestrova_EnumerateSupportingMode(ctypes.byref(names), ctypes.byref(count))
    try:
        if status != _OK:
            raise _fail("Kestrova_EnumerateSupportingMode", status)
        # Each entry is a block of 20 bytes; read it within those bytes.
        block = ctypes.c_char * native.FRIENDLY_NAME_BLOCK_SIZE
        address = ctypes.cast(names, ctypes.POINTER(ctypes.c_void_p))
        result = []
        for i in range(count.value):
            entry = block.from_address(address[i])  # type: ignore[arg-type]
            result.append(entry.value.decode(encoding, DEFAULT_ERRORS))
        return result
    finally:
        # The list is the library's to release, whatever happened above.
        if names:
            _lib.Kestrova_FreeFriendlyNameList(ctypes.byref(names))


def parse_sysinfo(text: Text, *, encoding: str = DEFAULT_ENCODING) -> SysInfo:
    """Parses a device's system-information text (``key=value`` lines) into
    a ``SysInfo``. The parser accepts every text: lines it cannot use are
    skipped."""
    return _parsed(_text_arg(text, encoding, "text"), encoding)


def _parsed(data: bytes, encoding: str) -> SysInfo:
    """The record of the text data, read by the library up to its first
    NUL byte."""
    record = _SysInfoBuffer()  # cleared, so that keys the text lacks read as zero
    status = _parse_sysinfo(data, record)
    if status != _OK:
        raise _fail("Kestrova_ParseSysInfo", status)
    # The fields are decoded as they are first read.
    return _record_of(SysInfo, record.raw, encoding)


def _document(function_name: str, *arguments) -> bytes:
    """The JSON document that the explanation library's export writes for
    the arguments, copied out; the library's copy is freed whatever
    happened."""
    library = native.explain_library()
    function = getattr(library, function_name)
    json = ctypes.POINTER(ctypes.c_char)()
    length = ctypes.c_size_t()
    try:
        status = function(*arguments, ctypes.byref(json), ctypes.byref(length))
        if status != _OK:
            raise _fail(function_name, status)
        return ctypes.string_at(json, length.value)
    finally:
        library.KestrovaExplain_Free(json)  # which takes NULL


def explain_sysinfo(text: Text, *, encoding: str = DEFAULT_ENCODING) -> SysInfoExplanation:
    """Says what ``parse_sysinfo()`` does with a system-information text,
    line by line, and what it lost: lines skipped, refused or ignored,
    values not taken as sent, and warnings of the whole text, with the
    key or flag name meant where one looks misspelt.

    ``text`` is taken as ``parse_sysinfo()`` takes it, except that it may
    hold NUL characters: the parser stops at the first, and the
    explanation says so. ``record`` is ``parse_sysinfo()``'s record of the
    same text, its texts decoded with ``encoding``; the document's own
    texts are the library's. Raises ``LibraryNotFoundError`` when the
    explanation library cannot be loaded."""
    data = _text_arg(text, encoding, "text", nul=True)
    raw = _document("KestrovaExplain_SysInfo", data, len(data))
    if encoding != DEFAULT_ENCODING and not _may_decode_later(encoding, DEFAULT_ERRORS):
        # Decoded now, so that the encoding raises here as parse_sysinfo's does.
        record = _parsed(data, encoding)
        return _sysinfo_explanation(raw, lambda: record)
    return _sysinfo_explanation(raw, lambda: _parsed(data, encoding))


def explain_id(id: Text, *, encoding: str = DEFAULT_ENCODING) -> IdExplanation:
    """Says why an identification string maps to its friendly name, or why
    it is not supported, with the family it is nearest and the string
    meant where it looks mistyped (blanks around it, letter case). ``id``
    is taken as ``server_param()`` takes it."""
    return _id_explanation(_document("KestrovaExplain_Id", _text_arg(id, encoding, "id")))


def data_file_path(*, encoding: str = DEFAULT_ENCODING) -> Optional[str]:
    """The data-file path stored with ``set_data_file_path()``, or ``None``
    when none (or only an empty one) was stored."""
    buffer = _DataFilePathBuffer()
    with _data_file_path_lock:
        status = _lib.Kestrova_GetDataFilePath(buffer)
    if status == _OK:
        return buffer.value.decode(encoding, DEFAULT_ERRORS)
    if status == _NOT_FOUND:
        return None
    raise _fail("Kestrova_GetDataFilePath", status)


def set_data_file_path(
    path: Union[Text, "os.PathLike[str]", "os.PathLike[bytes]"], *, encoding: str = DEFAULT_ENCODING
) -> None:
    """Stores a data-file path for the host, which ``data_file_path()``
    returns. The library never opens it, and keeps at most 259 bytes: a
    longer path (in ``encoding``) raises ``ValueError`` and leaves the
    stored one as it was, where the library would cut it without a word.
    Safe from any thread: the package serialises the path calls (the
    library itself must never see a set overlap another path call)."""
    if isinstance(path, os.PathLike):
        path = os.fspath(path)
    data = _text_arg(path, encoding, "path")
    if len(data) > native.DATA_FILE_PATH_SIZE - 1:
        raise ValueError(
            f"path: {len(data)} bytes, and the library keeps at most {native.DATA_FILE_PATH_SIZE - 1}"
        )
    with _data_file_path_lock:
        status = _lib.Kestrova_SetDataFilePath(data)
    if status != _OK:
        raise _fail("Kestrova_SetDataFilePath", status)
