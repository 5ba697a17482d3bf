# SPDX-License-Identifier: MIT
"""``ServerParam`` and ``SysInfo`` as frozen dataclasses.

Each is built from the bytes of the C record that the library filled, which
stay available as ``raw``. Integers are read in the platform's byte order;
each text field is read up to its first NUL byte and never past its own
width, so a field that a text filled completely (a 32-character preset, a
256-character RTSP access name) reads as its whole width, and then decoded
with the encoding given (UTF-8 unless the caller chose another, with
undecodable bytes replaced; ``raw`` keeps the bytes as they were). A
record made from bytes decodes each field when it is first read, as the
comment on the readers below says.
"""

from __future__ import annotations

import codecs
import struct
from dataclasses import dataclass, field, fields
from typing import Optional, Tuple, Type, TypeVar

from . import native
from .flags import AudioCodec, StreamingProtocol, VideoCodec

__all__ = ["ServerParam", "SysInfo", "DEFAULT_ENCODING", "DEFAULT_ERRORS"]

#: The encoding of texts the package hands to and reads from the library.
DEFAULT_ENCODING = "utf-8"
#: How bytes that the encoding cannot decode are read from a record.
DEFAULT_ERRORS = "replace"

_int32 = struct.Struct("=i")


# A record made from bytes reads each field from them the first time it is
# asked for, and keeps what it read: a host reads a few of a SysInfo's 339
# texts, and decoding all of them cost some sixty times a bare call that
# reads three; a ServerParam's twelve texts and two codec masks, seventeen
# times a bare lookup that reads its name.
# Each field has a reader of (raw, encoding, errors); a descriptor on the
# class calls it once and stores the value in the instance's __dict__,
# where every later read finds it first. What a record holds and how it
# compares, prints, hashes and pickles is what it would be with every
# field given to the constructor.

_SYSINFO_CHANNELS = native.SYSINFO_CHANNELS
_SYSINFO_SLOTS = native.SYSINFO_PRESET_SLOTS
_EMPTY_TEXT = [""]


def _text_reader(offset: int, width: int):
    stop = offset + width

    def read(raw: bytes, encoding: str, errors: str) -> str:
        end = raw.find(0, offset, stop)
        return raw[offset : end if end >= 0 else stop].decode(encoding, errors)

    return read


def _texts(raw: bytes, offset: int, count: int, width: int, encoding: str, errors: str) -> Tuple[str, ...]:
    """count char[width] fields one after another. A field is empty when
    its first byte is zero, so those after the last field whose first byte
    is not zero are all empty."""
    used = len(raw[offset : offset + count * width : width].rstrip(b"\0"))
    texts = []
    for start in range(offset, offset + used * width, width):
        end = raw.find(0, start, start + width)
        texts.append(raw[start : end if end >= 0 else start + width].decode(encoding, errors))
    # A tuple of its own, as every tuple of a record is: a pickle of the
    # record then refers to no tuple twice.
    return tuple(texts + _EMPTY_TEXT * (count - used))


def _texts_reader(offset: int, count: int, width: int):
    def read(raw: bytes, encoding: str, errors: str) -> Tuple[str, ...]:
        return _texts(raw, offset, count, width, encoding, errors)

    return read


def _presets_reader(offset: int):
    channel = _SYSINFO_SLOTS * 32
    stop = offset + _SYSINFO_CHANNELS * channel

    def read(raw: bytes, encoding: str, errors: str) -> Tuple[Tuple[str, ...], ...]:
        used = -(-len(raw[offset:stop:32].rstrip(b"\0")) // _SYSINFO_SLOTS)
        return tuple(
            _texts(raw, offset + c * channel, _SYSINFO_SLOTS, 32, encoding, errors)
            if c < used
            else tuple(_EMPTY_TEXT * _SYSINFO_SLOTS)
            for c in range(_SYSINFO_CHANNELS)
        )

    return read


def _int32_reader(offset: int, kind=None):
    unpack = _int32.unpack_from
    if kind is None:
        return lambda raw, encoding, errors: unpack(raw, offset)[0]
    return lambda raw, encoding, errors: kind(unpack(raw, offset)[0])


def _int32s_reader(offset: int, count: int):
    unpack = struct.Struct(f"={count}i").unpack_from
    return lambda raw, encoding, errors: unpack(raw, offset)


def _sysinfo_readers():
    at = {name: offset for name, (offset, _) in native.SYSINFO_OFFSETS.items()}
    return {
        "model": _text_reader(at["Model"], 41),
        "host_name": _text_reader(at["HostName"], 33),
        "location": _texts_reader(at["Location"], _SYSINFO_CHANNELS, 33),
        "preset": _presets_reader(at["Preset"]),
        "rtsp_access_name": _text_reader(at["RTSPAccessName"], 256),
        "ptz_enabled": _int32s_reader(at["PTZEnabled"], _SYSINFO_CHANNELS),
        "cap_version": _int32_reader(at["CapVersion"]),
        "event": _int32_reader(at["Event"]),
        "rtsp_port": _int32_reader(at["RTSPPort"]),
        "camera_number": _int32_reader(at["CameraNumber"]),
        "uart_number": _int32_reader(at["UartNumber"]),
        "di_number": _int32_reader(at["DINumber"]),
        "do_number": _int32_reader(at["DONumber"]),
        "video_codec": _int32_reader(at["VideoCodec"], VideoCodec),
        "audio_codec": _int32_reader(at["AudioCodec"], AudioCodec),
        "motion_detection_method": _int32_reader(at["MotionDetectionMethod"]),
        "streaming_protocol": _int32_reader(at["StreamingProtocol"], StreamingProtocol),
    }


def _server_param_readers():
    at = native.SERVER_PARAM_OFFSETS
    text = lambda name: _text_reader(*at[name])  # noqa: E731
    return {
        "name": text("Name"),
        "camera_number": _int32_reader(at["CameraNumber"][0]),
        "uart_number": _int32_reader(at["UartNumber"][0]),
        "di_number": _int32_reader(at["DINumber"][0]),
        "do_number": _int32_reader(at["DONumber"][0]),
        "video_codec": _int32_reader(at["VideoCodec"][0], VideoCodec),
        "audio_codec": _int32_reader(at["AudioCodec"][0], AudioCodec),
        "video_path": text("VideoPath"),
        "downstream_path": text("DownstreamPath"),
        "upstream_path": text("UpstreamPath"),
        "quad_path": text("QuadPath"),
        "camera_control_path": text("CameraControlPath"),
        "recall_path": text("RecallPath"),
        "preset_path": text("PresetPath"),
        "get_di_path": text("GetDIPath"),
        "set_do_path": text("SetDOPath"),
        "send_data_path": text("SendDataPath"),
        "family_code": _int32_reader(at["FamilyCode"][0]),
        "family_text": text("FamilyText"),
        "family_value": _int32s_reader(at["FamilyValue"][0], 4),
    }


_SYSINFO_READERS = _sysinfo_readers()
_SERVER_PARAM_READERS = _server_param_readers()

# Decoding with these codecs and error handlers cannot fail, so it may wait
# until a field is read; with any other pair every text is decoded when the
# record is made, so that an error is raised where it always was.
_SAFE_CODECS = frozenset({"utf-8", "ascii", "iso8859-1", "cp1252"})
_SAFE_ERRORS = frozenset({"replace", "ignore", "backslashreplace", "surrogateescape"})
_decodes_later: dict = {}


def _may_decode_later(encoding: str, errors: str) -> bool:
    key = (encoding, errors)
    try:
        known = _decodes_later.get(key)
    except TypeError:  # not a name: decoding says so, where it always did
        return False
    if known is None:
        try:
            codec = codecs.lookup(encoding).name
        except (LookupError, TypeError):
            codec = None
        known = codec in _SAFE_CODECS and errors in _SAFE_ERRORS
        if len(_decodes_later) < 64:
            _decodes_later[key] = known
    return known


class _Decoded:
    """A field of a record, read from its bytes when first asked for."""

    __slots__ = ("name", "read")

    def __init__(self, name: str, read) -> None:
        self.name = name
        self.read = read

    def __get__(self, record, owner=None):
        if record is None:  # as if there were no class attribute of the name
            raise AttributeError(f"type object {owner.__name__!r} has no attribute {self.name!r}")
        try:
            source = record._source
        except AttributeError:  # neither given nor made from bytes
            raise AttributeError(
                f"{type(record).__name__!r} object has no attribute {self.name!r}"
            ) from None
        # Two threads may read a field at once: both decode it, and the
        # first value stored is the one that every reader gets.
        return record.__dict__.setdefault(self.name, self.read(*source))


_R = TypeVar("_R", bound="_Record")


class _Record:
    """What ServerParam and SysInfo have alike: a record made from bytes,
    and what pickle keeps of one."""

    # _source: (raw, encoding, errors) of a record made from bytes.
    __slots__ = ("__dict__", "__weakref__", "_source")

    def __getstate__(self) -> dict:
        return _state(self)

    @classmethod
    def from_bytes(
        cls: Type[_R], raw: bytes, *, encoding: str = DEFAULT_ENCODING, errors: str = DEFAULT_ERRORS
    ) -> _R:
        """Reads the record from the bytes of a C record: 496 for a
        ``ServerParam``, 11208 for a ``SysInfo``."""
        record = next(c for c in cls.__mro__ if c in _LAYOUTS)
        return _from_bytes(cls, record, raw, encoding, errors)


@dataclass(frozen=True)
class ServerParam(_Record):
    """A device family's fixed parameters, as ``server_param()`` returns
    them. Attributes are the C record's fields in snake_case; an empty path
    means that the family offers no such request.

    A record made from bytes decodes each field when it is first read;
    it holds, compares, hashes, prints and pickles as the record given
    every field would, and may be shared between threads. Its ``vars()``
    holds only ``raw`` and the fields read so far; ``dataclasses.asdict()``
    gives every field."""

    __slots__ = ()


    name: str  #: the name that was asked for (the mapped friendly name)
    camera_number: int  #: video channels
    uart_number: int  #: serial ports
    di_number: int  #: digital inputs
    do_number: int  #: digital outputs
    video_codec: VideoCodec
    audio_codec: AudioCodec
    video_path: str
    downstream_path: str
    upstream_path: str
    quad_path: str  #: all channels at once
    camera_control_path: str
    recall_path: str
    preset_path: str
    get_di_path: str
    set_do_path: str
    send_data_path: str
    family_code: int  #: passed on as the library has it
    family_text: str  #: passed on as the library has it
    family_value: Tuple[int, int, int, int]  #: passed on as the library has it
    raw: bytes = field(repr=False)  #: the 496 bytes of the C record


@dataclass(frozen=True)
class SysInfo(_Record):
    """What the parser understood of a device's system-information text,
    as ``parse_sysinfo()`` returns it. The record is cleared before the
    parse, so a field that the text does not set holds its default (see
    the attributes) or zero and empty text. Per-channel attributes are
    tuples indexed by channel, 0 to 15.

    A record made from bytes decodes each field when it is first read;
    it holds, compares, hashes, prints and pickles as the record given
    every field would, and may be shared between threads. Its ``vars()``
    holds only ``raw`` and the fields read so far; ``dataclasses.asdict()``
    gives every field."""

    __slots__ = ()

    model: str
    host_name: str
    location: Tuple[str, ...]  #: 16 channels
    preset: Tuple[Tuple[str, ...], ...]  #: 16 channels of 20 preset slots
    rtsp_access_name: str
    ptz_enabled: Tuple[int, ...]  #: 16 channels; -1 when the text did not set it
    cap_version: int  #: major << 16 | minor; -1 when the text did not set it
    event: int  #: -1 when the text did not set it
    rtsp_port: int
    camera_number: int  #: 1 when the text did not set it
    uart_number: int
    di_number: int
    do_number: int
    video_codec: VideoCodec
    audio_codec: AudioCodec
    motion_detection_method: int  #: 1 when the text did not set it
    streaming_protocol: StreamingProtocol
    raw: bytes = field(repr=False)  #: the 11208 bytes of the C record

    @property
    def cap_version_parts(self) -> Optional[Tuple[int, int]]:
        """``cap_version`` as ``(major, minor)``: ``CapVersion=0103`` gives
        ``(1, 3)``; ``None`` when the text did not set it."""
        if self.cap_version < 0:
            return None
        return (self.cap_version >> 16, self.cap_version & 0xFFFF)


# Each record type: its size, its fields in order and their readers.
_LAYOUTS = {
    ServerParam: (native.SERVER_PARAM_SIZE, _SERVER_PARAM_READERS),
    SysInfo: (native.SYSINFO_SIZE, _SYSINFO_READERS),
}
_FIELDS = {}
for _record, (_, _readers) in _LAYOUTS.items():
    _FIELDS[_record] = tuple(f.name for f in fields(_record))
    if _FIELDS[_record] != tuple(_readers) + ("raw",):
        raise ImportError(f"kestrova: {_record.__name__} has no reader for some of its fields")
    for _name, _read in _readers.items():
        setattr(_record, _name, _Decoded(_name, _read))
del _record, _readers, _name, _read
_new_record = object.__new__
_set_source = {record: record._source.__set__ for record in _LAYOUTS}  # type: ignore[attr-defined]


def _state(record) -> dict:
    """What pickle and copy keep of a record: its instance dictionary, as
    they always did. A record made from bytes gives every field by name in
    their order, as the dictionary of the record given every field holds
    them, so that the pickle is the same, byte for byte, however the
    record was made, and leaves nothing to decode later."""
    try:
        record._source
    except AttributeError:
        return record.__dict__
    return {name: getattr(record, name) for name in _FIELDS[type(record)]}


def _every_field(readers: dict, raw: bytes, encoding: str, errors: str) -> dict:
    values = {name: read(raw, encoding, errors) for name, read in readers.items()}
    values["raw"] = raw
    return values


def _from_bytes(cls, record, raw, encoding: str, errors: str):
    raw = bytes(raw)
    size, readers = _LAYOUTS[record]
    if len(raw) != size:
        raise ValueError(f"a {record.__name__} record has {size} bytes, not {len(raw)}")
    if cls is not record:  # a subclass is made by its own constructor, as ever
        return cls(**_every_field(readers, raw, encoding, errors))
    return _record_of(record, raw, encoding, errors)


def _record_of(record, raw: bytes, encoding: str = DEFAULT_ENCODING, errors: str = DEFAULT_ERRORS):
    """The record of type record (ServerParam or SysInfo) of the bytes of a
    C record, which nothing may change after: its fields are decoded when
    first read, if the encoding and the error handler cannot fail, and
    otherwise now."""
    if (encoding != DEFAULT_ENCODING or errors != DEFAULT_ERRORS) and not _may_decode_later(encoding, errors):
        return record(**_every_field(_LAYOUTS[record][1], raw, encoding, errors))
    made = _new_record(record)
    made.__dict__["raw"] = raw
    _set_source[record](made, (raw, encoding, errors))
    return made
