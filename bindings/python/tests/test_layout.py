# SPDX-License-Identifier: MIT
"""The ctypes records and constants against the C compiler's view of the
public header (bindings/probes/layout_probe.c)."""

from __future__ import annotations

import ctypes
import re
import subprocess

import pytest

from conftest import c_compiler
from kestrova import native

RECORDS = [
    (native.ServerParam, native.SERVER_PARAM_SIZE, native.SERVER_PARAM_OFFSETS),
    (native.SysInfo, native.SYSINFO_SIZE, native.SYSINFO_OFFSETS),
]


def test_records_match_the_header(probe):
    for record, size, offsets in RECORDS:
        c_size, c_fields = probe.records[record.__name__]
        assert c_size == size == ctypes.sizeof(record)
        assert c_fields == offsets
        assert list(c_fields) == [f[0] for f in record._fields_]
        for field, (offset, width) in offsets.items():
            descriptor = getattr(record, field)
            assert (descriptor.offset, descriptor.size) == (offset, width), field
        # The header's fields tile the record, so the probe names them all.
        ends = [0] + [offset + width for offset, width in c_fields.values()]
        assert [offset for offset, _ in c_fields.values()] == ends[:-1] and ends[-1] == c_size


def test_constants_are_the_headers(probe):
    c = probe.constants
    assert native.FRIENDLY_NAME_COUNT == c["KESTROVA_FRIENDLY_NAME_COUNT"]
    assert native.FRIENDLY_NAME_SIZE == c["KESTROVA_FRIENDLY_NAME_SIZE"]
    assert native.DATA_FILE_PATH_SIZE == c["KESTROVA_DATA_FILE_PATH_SIZE"]


class Shifted(ctypes.Structure):
    _fields_ = [("Name", ctypes.c_char * 41), ("CameraNumber", ctypes.c_int32)]


class Short(ctypes.Structure):
    _fields_ = [("Name", ctypes.c_char * 40), ("CameraNumber", ctypes.c_int32)]


@pytest.mark.parametrize(
    "record, size, offsets, message",
    [
        (Short, 48, {"Name": (0, 40), "CameraNumber": (40, 4)}, "44 bytes"),
        (Shifted, 48, {"Name": (0, 41), "CameraNumber": (41, 4)}, "CameraNumber is at byte 44"),
        (Short, 44, {"Name": (0, 40), "CameraNumber": (40, 4), "UartNumber": (44, 4)}, "declares"),
    ],
)
def test_a_declaration_that_drifts_fails_the_import_check(record, size, offsets, message):
    with pytest.raises(ImportError, match=message):
        native._check_layout(record, size, offsets)


MASK_PREFIXES = {
    "VideoCodec": "KESTROVA_VIDEO_CODEC_",
    "AudioCodec": "KESTROVA_AUDIO_CODEC_",
    "StreamingProtocol": "KESTROVA_STREAMING_",
}


def test_mask_members_are_the_headers_constants(header, tmp_path):
    """Each member is the header's constant of the same name (with the
    underscore before a leading digit) and bit, and every constant has one."""
    import kestrova

    compiler = c_compiler()
    lines = ["#include <stdio.h>", '#include "kestrova.h"', "int main(void) {"]
    for type_name, prefix in MASK_PREFIXES.items():
        for member in getattr(kestrova, type_name):
            macro = prefix + member.device_name
            lines += [f'printf("{type_name} {member.name} %ld\\n", (long)({macro}));']
    lines += ["return 0;", "}"]
    (tmp_path / "masks.c").write_text("\n".join(lines))
    subprocess.run(
        [compiler, "-std=c99", f"-I{header.parent}", str(tmp_path / "masks.c"), "-o", str(tmp_path / "masks")],
        check=True,
    )
    found = {}
    for line in subprocess.run([str(tmp_path / "masks")], check=True, capture_output=True, text=True).stdout.splitlines():
        type_name, member, value = line.split()
        found.setdefault(type_name, {})[member] = int(value)
    for type_name, constants in found.items():
        flag_type = getattr(kestrova, type_name)
        assert constants == {m.name: int(m) for m in flag_type}, type_name
    defined = re.findall(r"^#define (KESTROVA_(?:VIDEO_CODEC|AUDIO_CODEC|STREAMING)_\w+)", header.read_text(), re.M)
    assert len(defined) == sum(len(constants) for constants in found.values())
