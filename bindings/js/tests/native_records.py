# SPDX-License-Identifier: MIT
"""The native library's answers for the JavaScript differential test.

Generates identification strings and system-information texts with the
generator of the Python binding's differential test (the same seed), gives
each to the native library through ctypes into a cleared record, and
writes one JSON object to standard output: the inputs and the records'
bytes, in hex.

    KESTROVA_LIBRARY=.../libkestrova.so.4 /usr/bin/python3 native_records.py IDS TEXTS
"""

from __future__ import annotations

import ctypes
import json
import pathlib
import random
import sys

PYTHON_BINDING = pathlib.Path(__file__).resolve().parents[2] / "python"
sys.path[:0] = [str(PYTHON_BINDING), str(PYTHON_BINDING / "tests")]

from kestrova import native  # noqa: E402
import test_differential as generator  # noqa: E402


def main() -> None:
    id_count, text_count = int(sys.argv[1]), int(sys.argv[2])
    lib = native.lib
    names = ctypes.POINTER(ctypes.c_char_p)()
    count = ctypes.c_int32()
    assert lib.Kestrova_EnumerateSupportingMode(ctypes.byref(names), ctypes.byref(count)) == 0
    friendly_names = [names[i] for i in range(count.value)]
    lib.Kestrova_FreeFriendlyNameList(ctypes.byref(names))

    def record_or_none(export, text):
        record = native.ServerParam()
        status = export(text, ctypes.byref(record))
        assert status in (0, -1), status
        return bytes(record).hex() if status == 0 else None

    ids = []
    for device in generator.generated_ids(random.Random(generator.SEED), friendly_names, id_count):
        buffer = ctypes.create_string_buffer(16)
        status = lib.Kestrova_GetMappingFriendlyName(device, buffer)
        assert status in (0, -1), status
        ids.append({
            "id": device.hex(),
            "name": buffer.raw[:12].hex() if status == 0 else None,
            "param": record_or_none(lib.Kestrova_GetParamForServer, device),
            "byName": record_or_none(lib.Kestrova_GetParamForServerByFriendlyName, device),
        })
    texts = []
    rng = random.Random(generator.SEED)
    for _ in range(text_count):
        text = generator.generated_text(rng, friendly_names)
        record = native.SysInfo()
        assert lib.Kestrova_ParseSysInfo(text, ctypes.byref(record)) == 0
        texts.append({"text": text.hex(), "info": bytes(record).hex()})
    json.dump({"library": lib._name, "ids": ids, "texts": texts}, sys.stdout)


if __name__ == "__main__":
    main()
