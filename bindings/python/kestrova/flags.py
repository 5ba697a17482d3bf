# SPDX-License-Identifier: MIT
"""The codec and streaming-protocol masks as ``enum.IntFlag`` types.

Each member is one bit, named as the header names it: the name a device
writes in its system-information text (``JPEG``, ``RTSP_RTP_TCP``). A name
that begins with a digit cannot be a Python identifier, so its member has a
leading underscore (``3000_AV_TCP`` is ``StreamingProtocol._3000_AV_TCP``);
``from_device_name()`` and ``device_names`` use the device's own spelling.
"""

from __future__ import annotations

import enum
from typing import Tuple

__all__ = ["VideoCodec", "AudioCodec", "StreamingProtocol"]


class _DeviceFlag(enum.IntFlag):
    """A mask whose bits stand for names that devices write."""

    @classmethod
    def from_device_name(cls, name: str) -> "_DeviceFlag":
        """The member for a name as a device writes it (``"3000_AV_TCP"``,
        ``"JPEG"``); case matters, as it does to the parser. Raises
        ``KeyError`` for a name that no bit carries."""
        for member in cls.__members__.values():
            if member.device_name == name:
                return member
        raise KeyError(name)

    @property
    def device_name(self) -> str:
        """The name as devices write it, for a mask of exactly one known
        bit; raises ``ValueError`` otherwise."""
        name = self._name_
        value = int(self)
        if name is None or value == 0 or value & (value - 1):
            raise ValueError(f"{int(self)} is not a single {type(self).__name__} bit")
        return name[1:] if name[0] == "_" else name

    @property
    def device_names(self) -> Tuple[str, ...]:
        """The device names of the known bits that the mask holds, lowest
        bit first. Bits that no name carries are left out."""
        value = int(self)
        return tuple(m.device_name for m in type(self).__members__.values() if value & m)


class VideoCodec(_DeviceFlag):
    """Video codecs: ``ServerParam.video_codec`` and ``SysInfo.video_codec``."""

    JPEG = 1
    H263 = 2
    MP4V = 4


class AudioCodec(_DeviceFlag):
    """Audio codecs: ``ServerParam.audio_codec`` and ``SysInfo.audio_codec``.
    The audio bits begin at 256; 0 means no audio."""

    G722 = 0x100
    G729 = 0x200
    AAC4 = 0x400
    GAMR = 0x800


class StreamingProtocol(_DeviceFlag):
    """Streaming protocols a device offers: ``SysInfo.streaming_protocol``."""

    SG_JPEG_HTTP = 1 << 0
    MP_MJPEG_HTTP = 1 << 1
    _3000_V_HTTP = 1 << 2
    _3000_AV_TCP = 1 << 3
    _3000_AV_UDP = 1 << 4
    _6000_AV_HTTP = 1 << 5
    _6000_AV_UDP = 1 << 6
    _6000_TALK_HTTP = 1 << 7
    RTSP_RTP_UDP = 1 << 8
    RTSP_RTP_TCP = 1 << 9
    RTSP_RTP_HTTP = 1 << 10
    RTSP_RTP_MCAST = 1 << 11
    RTP_MCAST = 1 << 12
