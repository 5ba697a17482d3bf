# SPDX-License-Identifier: MIT
"""``ServerParam`` and ``SysInfo`` as frozen dataclasses.

Each is built from the bytes of the C record that the library filled, which
stay available as ``raw``. Integers are read in the platform's byte order;
each text field is read up to its first NUL byte and never past its own
width, so a field that a text filled completely (a 32-character preset, a
256-character RTSP access name) reads as its whole width, and then decoded
with the encoding given (UTF-8 unless the caller chose another, with
undecodable bytes replaced; ``raw`` keeps the bytes as they were).
"""

from __future__ import annotations

import struct
from dataclasses import dataclass, field
from typing import Optional, Tuple

from . import native
from .flags import AudioCodec, StreamingProtocol, VideoCodec

__all__ = ["ServerParam", "SysInfo", "DEFAULT_ENCODING", "DEFAULT_ERRORS"]

#: The encoding of texts the package hands to and reads from the library.
DEFAULT_ENCODING = "utf-8"
#: How bytes that the encoding cannot decode are read from a record.
DEFAULT_ERRORS = "replace"

_int32 = struct.Struct("=i")


def _field_bytes(raw: bytes, offset: int, width: int) -> bytes:
    """The text of a char[width] field at offset: up to its first NUL, or
    its whole width when it holds none."""
    data = raw[offset : offset + width]
    end = data.find(b"\0")
    return data if end < 0 else data[:end]


class _Reader:
    """Reads the fields of one record's bytes by the C layout."""

    def __init__(
        self, record: str, size: int, raw: bytes, offsets: dict, encoding: str, errors: str
    ) -> None:
        if len(raw) != size:
            raise ValueError(f"a {record} record has {size} bytes, not {len(raw)}")
        self.raw = raw
        self.offsets = offsets
        self.encoding = encoding
        self.errors = errors

    def text(self, name: str) -> str:
        offset, width = self.offsets[name]
        return _field_bytes(self.raw, offset, width).decode(self.encoding, self.errors)

    def texts(self, name: str, count: int, width: int, base: int = 0) -> Tuple[str, ...]:
        offset = self.offsets[name][0] + base
        return tuple(
            _field_bytes(self.raw, offset + i * width, width).decode(self.encoding, self.errors)
            for i in range(count)
        )

    def int32(self, name: str) -> int:
        return _int32.unpack_from(self.raw, self.offsets[name][0])[0]

    def int32s(self, name: str, count: int) -> Tuple[int, ...]:
        return struct.unpack_from(f"={count}i", self.raw, self.offsets[name][0])


@dataclass(frozen=True)
class ServerParam:
    """A device family's fixed parameters, as ``server_param()`` returns
    them. Attributes are the C record's fields in snake_case; an empty path
    means that the family offers no such request."""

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

    @classmethod
    def from_bytes(
        cls, raw: bytes, *, encoding: str = DEFAULT_ENCODING, errors: str = DEFAULT_ERRORS
    ) -> "ServerParam":
        """Reads a ``ServerParam`` from the 496 bytes of a C record."""
        raw = bytes(raw)
        r = _Reader("ServerParam", native.SERVER_PARAM_SIZE, raw, native.SERVER_PARAM_OFFSETS, encoding, errors)
        return cls(
            name=r.text("Name"),
            camera_number=r.int32("CameraNumber"),
            uart_number=r.int32("UartNumber"),
            di_number=r.int32("DINumber"),
            do_number=r.int32("DONumber"),
            video_codec=VideoCodec(r.int32("VideoCodec")),
            audio_codec=AudioCodec(r.int32("AudioCodec")),
            video_path=r.text("VideoPath"),
            downstream_path=r.text("DownstreamPath"),
            upstream_path=r.text("UpstreamPath"),
            quad_path=r.text("QuadPath"),
            camera_control_path=r.text("CameraControlPath"),
            recall_path=r.text("RecallPath"),
            preset_path=r.text("PresetPath"),
            get_di_path=r.text("GetDIPath"),
            set_do_path=r.text("SetDOPath"),
            send_data_path=r.text("SendDataPath"),
            family_code=r.int32("FamilyCode"),
            family_text=r.text("FamilyText"),
            family_value=r.int32s("FamilyValue", 4),  # type: ignore[arg-type]
            raw=raw,
        )


@dataclass(frozen=True)
class SysInfo:
    """What the parser understood of a device's system-information text,
    as ``parse_sysinfo()`` returns it. The record is cleared before the
    parse, so a field that the text does not set holds its default (see
    the attributes) or zero and empty text. Per-channel attributes are
    tuples indexed by channel, 0 to 15."""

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

    @classmethod
    def from_bytes(
        cls, raw: bytes, *, encoding: str = DEFAULT_ENCODING, errors: str = DEFAULT_ERRORS
    ) -> "SysInfo":
        """Reads a ``SysInfo`` from the 11208 bytes of a C record."""
        raw = bytes(raw)
        r = _Reader("SysInfo", native.SYSINFO_SIZE, raw, native.SYSINFO_OFFSETS, encoding, errors)
        channels = native.SYSINFO_CHANNELS
        slots = native.SYSINFO_PRESET_SLOTS
        return cls(
            model=r.text("Model"),
            host_name=r.text("HostName"),
            location=r.texts("Location", channels, 33),
            preset=tuple(r.texts("Preset", slots, 32, base=c * slots * 32) for c in range(channels)),
            rtsp_access_name=r.text("RTSPAccessName"),
            ptz_enabled=r.int32s("PTZEnabled", channels),
            cap_version=r.int32("CapVersion"),
            event=r.int32("Event"),
            rtsp_port=r.int32("RTSPPort"),
            camera_number=r.int32("CameraNumber"),
            uart_number=r.int32("UartNumber"),
            di_number=r.int32("DINumber"),
            do_number=r.int32("DONumber"),
            video_codec=VideoCodec(r.int32("VideoCodec")),
            audio_codec=AudioCodec(r.int32("AudioCodec")),
            motion_detection_method=r.int32("MotionDetectionMethod"),
            streaming_protocol=StreamingProtocol(r.int32("StreamingProtocol")),
            raw=raw,
        )
