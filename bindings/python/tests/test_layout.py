# SPDX-License-Identifier: MIT
"""The ctypes records against the C compiler's view of the public header."""

from __future__ import annotations

import ctypes
import re
import shutil
import subprocess

import pytest

from kestrova import native

RECORDS = [
    (native.ServerParam, native.SERVER_PARAM_SIZE, native.SERVER_PARAM_OFFSETS),
    (native.SysInfo, native.SYSINFO_SIZE, native.SYSINFO_OFFSETS),
]


def compiled_layout(header, tmp_path):
    """{record: (size, {field: (offset, width)})} as the C compiler lays out
    the header's records."""
    compiler = shutil.which("cc") or shutil.which("gcc") or shutil.which("clang")
    if compiler is None:
        pytest.skip("no C compiler to read the header's layout")
    lines = ["#include <stddef.h>", "#include <stdio.h>", '#include "kestrova.h"', "int main(void) {"]
    for record, size, offsets in RECORDS:
        name = record.__name__
        lines.append(f'printf("{name} - %zu %zu\\n", (size_t)0, sizeof({name}));')
        for field in offsets:
            lines.append(
                f'printf("{name} {field} %zu %zu\\n", offsetof({name}, {field}), '
                f"sizeof((({name}*)0)->{field}));"
            )
    lines += ["return 0;", "}"]
    source = tmp_path / "probe.c"
    source.write_text("\n".join(lines))
    program = tmp_path / "probe"
    subprocess.run(
        [compiler, "-std=c99", f"-I{header.parent}", str(source), "-o", str(program)], check=True
    )
    result = {}
    for line in subprocess.run([str(program)], check=True, capture_output=True, text=True).stdout.splitlines():
        name, field, offset, width = line.split()
        size, fields = result.setdefault(name, [0, {}])
        if field == "-":
            result[name][0] = int(width)
        else:
            fields[field] = (int(offset), int(width))
    return result


def test_records_match_the_header(header, tmp_path):
    compiled = compiled_layout(header, tmp_path)
    for record, size, offsets in RECORDS:
        c_size, c_fields = compiled[record.__name__]
        assert c_size == size == ctypes.sizeof(record)
        assert c_fields == offsets
        for field, (offset, width) in offsets.items():
            descriptor = getattr(record, field)
            assert (descriptor.offset, descriptor.size) == (offset, width), field


def test_fixed_offsets_that_hosts_rely_on():
    s, i = native.ServerParam, native.SysInfo
    assert (s.CameraNumber.offset, s.AudioCodec.offset, s.SendDataPath.offset) == (40, 60, 424)
    assert (s.FamilyCode.offset, s.FamilyText.offset, s.FamilyValue.offset) == (464, 468, 480)
    assert (i.HostName.offset, i.Location.offset, i.Preset.offset) == (41, 74, 602)
    assert (i.RTSPAccessName.offset, i.PTZEnabled.offset, i.StreamingProtocol.offset) == (10842, 11100, 11204)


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

    compiler = shutil.which("cc") or shutil.which("gcc") or shutil.which("clang")
    if compiler is None:
        pytest.skip("no C compiler to read the header's constants")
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
