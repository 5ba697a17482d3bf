# SPDX-License-Identifier: MIT
"""The package against direct ctypes calls of the same exports, on a few
thousand generated identification strings and system-information texts.

The direct calls use prototypes declared in conftest.py, plain byte buffers
and the records' bytes; the package's answer must be the same record, byte
for byte, and each attribute must be what ctypes reads from the C field of
the same name. Texts go in as bytes and are read back as Latin-1, so that
every byte value survives the comparison.
"""

from __future__ import annotations

import ctypes
import random

import pytest

import kestrova
from kestrova import native

SEED = 13
ENC = "latin-1"
LONG_PREFIXES = [b"QN5063-4K", b"KD5063-1K", b"KD5063-1T"]

SERVER_PARAM_ATTRIBUTES = {
    "name": "Name", "camera_number": "CameraNumber", "uart_number": "UartNumber",
    "di_number": "DINumber", "do_number": "DONumber", "video_codec": "VideoCodec",
    "audio_codec": "AudioCodec", "video_path": "VideoPath", "downstream_path": "DownstreamPath",
    "upstream_path": "UpstreamPath", "quad_path": "QuadPath",
    "camera_control_path": "CameraControlPath", "recall_path": "RecallPath",
    "preset_path": "PresetPath", "get_di_path": "GetDIPath", "set_do_path": "SetDOPath",
    "send_data_path": "SendDataPath", "family_code": "FamilyCode", "family_text": "FamilyText",
    "family_value": "FamilyValue",
}  # fmt: skip

SYSINFO_ATTRIBUTES = {
    "model": "Model", "host_name": "HostName", "location": "Location", "preset": "Preset",
    "rtsp_access_name": "RTSPAccessName", "ptz_enabled": "PTZEnabled", "cap_version": "CapVersion",
    "event": "Event", "rtsp_port": "RTSPPort", "camera_number": "CameraNumber",
    "uart_number": "UartNumber", "di_number": "DINumber", "do_number": "DONumber",
    "video_codec": "VideoCodec", "audio_codec": "AudioCodec",
    "motion_detection_method": "MotionDetectionMethod", "streaming_protocol": "StreamingProtocol",
}  # fmt: skip


def c_value(value, encoding=ENC):
    """A ctypes field as plain Python: text decoded, arrays as tuples."""
    if isinstance(value, bytes):
        return value.decode(encoding, "replace")
    if isinstance(value, ctypes.Array):
        if value._type_ is ctypes.c_char:
            return value.value.decode(encoding, "replace")
        return tuple(c_value(v, encoding) for v in value)
    return value


def assert_attributes(record, c_record, attributes, encoding=ENC):
    assert {f.name for f in record.__dataclass_fields__.values()} == set(attributes) | {"raw"}
    for attribute, field in attributes.items():
        assert getattr(record, attribute) == c_value(getattr(c_record, field), encoding), attribute


@pytest.fixture(scope="module")
def friendly_names(direct):
    names = ctypes.c_void_p()
    count = ctypes.c_int32()
    assert direct.Kestrova_EnumerateSupportingMode(ctypes.byref(names), ctypes.byref(count)) == 0
    slots = ctypes.cast(names, ctypes.POINTER(ctypes.c_char_p))
    result = [slots[i] for i in range(count.value)]
    direct.Kestrova_FreeFriendlyNameList(ctypes.byref(names))
    return result


def generated_ids(rng, friendly_names, count):
    alphabet = b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_ xX"
    for _ in range(count):
        shape = rng.randrange(6)
        if shape == 0:
            base = rng.choice(LONG_PREFIXES)
        elif shape == 1:
            base = b""
        else:
            base = rng.choice(friendly_names)
        suffix = bytes(rng.choice(alphabet) for _ in range(rng.randrange(14)))
        text = bytearray(base + suffix)
        for _ in range(rng.randrange(3) if text else 0):  # a few stray edits
            i = rng.randrange(len(text))
            text[i] = rng.choice([rng.randrange(1, 256), (text[i] ^ 0x20) or 1, ord("-")])
        if text and rng.random() < 0.2:
            del text[rng.randrange(len(text)) :]
        yield bytes(text)


def test_identification_strings(direct, friendly_names):
    rng = random.Random(SEED)
    outcomes = {True: 0, False: 0}
    for device in generated_ids(rng, friendly_names, 3000):
        # friendly_name against a direct call into a buffer filled beforehand.
        buffer = ctypes.create_string_buffer(b"\xaa" * 16, 16)
        status = direct.Kestrova_GetMappingFriendlyName(device, buffer)
        expected = buffer.raw[:12].split(b"\0")[0].decode(ENC) if status == 0 else None
        assert status in (0, -1)
        assert kestrova.friendly_name(device, encoding=ENC) == expected, device
        outcomes[status == 0] += 1

        for function, export in [
            (kestrova.server_param, direct.Kestrova_GetParamForServer),
            (kestrova.server_param_by_name, direct.Kestrova_GetParamForServerByFriendlyName),
        ]:
            c_record = native.ServerParam()
            status = export(device, ctypes.byref(c_record))
            record = function(device, encoding=ENC)
            if status != 0:
                assert status == -1 and record is None, device
                continue
            assert record.raw == bytes(c_record), device
            assert_attributes(record, c_record, SERVER_PARAM_ATTRIBUTES)
    # The generator reaches both outcomes often enough to mean something.
    assert min(outcomes.values()) > 500, outcomes


KEYS = [
    b"Model", b"HostName", b"Location", b"CapVersion", b"Event", b"RTSPPort", b"RTSPAccessName",
    b"Preset", b"PTZEnabled", b"CameraNumber", b"UartNumber", b"DINumber", b"DONumber",
    b"VideoCodec", b"AudioCodec", b"MotionDetectionMethod", b"StreamingProtocol",
    b"hostname", b"Presets", b"X",
]  # fmt: skip
FLAG_NAMES = [m.device_name.encode() for t in (kestrova.VideoCodec, kestrova.AudioCodec, kestrova.StreamingProtocol) for m in t]


def generated_value(rng, key, friendly_names):
    shape = rng.randrange(8)
    if key == b"Model" and shape < 5:
        base = rng.choice(friendly_names + LONG_PREFIXES)
        return base + bytes(rng.choice(b"-0123456789AFRfz") for _ in range(rng.randrange(40)))
    if shape == 0:
        return str(rng.choice([0, 1, 4, 16, 102, 200, 2147483647, 2147483648, 99999999999])).encode()
    if shape == 1:
        return bytes(rng.choice(b"0123456789") for _ in range(rng.randrange(7)))
    if shape == 2:
        names = [rng.choice(FLAG_NAMES + [b"jpeg", b"MPEG4", b""]) for _ in range(rng.randrange(6))]
        return b",".join(rng.choice([b"", b" ", b"\t"]) + n + rng.choice([b"", b" "]) for n in names)
    if shape == 3:  # long text, up to past every field's width
        return bytes(rng.choice(b"abcdefghij") for _ in range(rng.choice([31, 32, 33, 40, 255, 256, 260, 300])))
    if shape == 4:  # every byte but NUL and line ends
        return bytes(rng.choice([b for b in range(1, 256) if b not in (10, 13)]) for _ in range(rng.randrange(40)))
    return bytes(rng.choice(b"abc -=+.,1") for _ in range(rng.randrange(20)))


def generated_text(rng, friendly_names):
    lines = []
    for _ in range(rng.randrange(30)):
        key = rng.choice(KEYS)
        suffix = rng.choice([b"", b"", b"0", b"3", b"F", b"g", b"1-9", b"3-2", b"10", b"2-", b"A-0"])
        line = (
            rng.choice([b"", b" ", b"\t"]) + key + suffix + rng.choice([b"", b" "]) + b"="
            + rng.choice([b"", b" "]) + generated_value(rng, key, friendly_names)
        )  # fmt: skip
        lines.append(line)
    ending = rng.choice([b"\n", b"\r\n", b"\r"])
    return ending.join(lines) + rng.choice([b"", ending])


def test_system_information_texts(direct, friendly_names):
    rng = random.Random(SEED)
    for _ in range(2000):
        text = generated_text(rng, friendly_names)
        c_record = native.SysInfo()
        assert direct.Kestrova_ParseSysInfo(text, ctypes.byref(c_record)) == 0
        info = kestrova.parse_sysinfo(text, encoding=ENC)
        assert info.raw == bytes(c_record), text
        assert_attributes(info, c_record, SYSINFO_ATTRIBUTES)
        # A str input is the same text once encoded.
        assert kestrova.parse_sysinfo(text.decode(ENC), encoding=ENC) == info
        # Read as UTF-8, each field on its own: a sequence that a field's
        # end cuts, or that is not UTF-8, is replaced within that field.
        assert_attributes(kestrova.parse_sysinfo(text), c_record, SYSINFO_ATTRIBUTES, "utf-8")
