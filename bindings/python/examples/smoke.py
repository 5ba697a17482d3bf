# SPDX-License-Identifier: MIT
"""A host's first use of the package, through its public names only; exits
non-zero at the first answer that is not the library's. CI runs it against
the installed package too."""

import dataclasses
import sys

import kestrova
from kestrova import AudioCodec, ServerParam, StreamingProtocol, SysInfo, VideoCodec, native


def check(condition, what):
    if not condition:
        print(f"smoke: {what}", file=sys.stderr)
        sys.exit(1)


check(kestrova.version()[:2] == native.VERSION[:2] and kestrova.__version__ == ".".join(map(str, native.VERSION)), "version")
check(kestrova.friendly_name("KD5063-1K0001XY") == "QN81630001X", "friendly_name")
check(kestrova.friendly_name(b"QN5463") is None, "friendly_name of a short id")

param = kestrova.server_param("KD5063-1K0001XY")
check(isinstance(param, ServerParam) and dataclasses.is_dataclass(param), "server_param type")
check((param.name, param.camera_number, param.video_path) == ("QN81630001X", 1, "/cgi-bin/video.263"), "server_param")
check(param.video_codec == VideoCodec.H263 and isinstance(param.audio_codec, AudioCodec), "codecs")
check(kestrova.server_param("QN5463-ABCDEFGHIJ").quad_path == "/cgi-bin/quad.cgi", "quad_path")
check(kestrova.server_param_by_name("KD4066").audio_codec == AudioCodec.GAMR, "server_param_by_name")
check(kestrova.server_param_by_name("QN816X") is None, "server_param_by_name of a family name")

names = kestrova.models()
check(len(names) == native.FRIENDLY_NAME_COUNT and names[0] == "QN5463" and names[41] == names[45], "models")

text = b"Model=QN5063-4K-R2\r\nHostName=gate-east\r\nLocation1=Loading bay\r\nPreset1-3=Door\r\nPTZEnabled2=1\r\nCapVersion=0200\r\nStreamingProtocol=RTSP_RTP_TCP,3000_AV_TCP\r\n"
info = kestrova.parse_sysinfo(text)
check(isinstance(info, SysInfo), "parse_sysinfo type")
check((info.model, info.host_name, info.location[1], info.preset[1][3]) == ("QN5463-R2", "gate-east", "Loading bay", "Door"), "texts")
check(info.ptz_enabled[2] == 1 and info.ptz_enabled[0] == -1 and info.cap_version == 0x20000, "numbers")
check(info.streaming_protocol == StreamingProtocol.RTSP_RTP_TCP | StreamingProtocol._3000_AV_TCP, "streaming_protocol")
check(kestrova.parse_sysinfo(text.decode()).raw == info.raw, "parse_sysinfo of a str")

explained = kestrova.explain_sysinfo(b"\xef\xbb\xbfModel=KD4066-0001\nCapVerison=2.0\n")
check(isinstance(explained, kestrova.SysInfoExplanation) and explained.record == kestrova.parse_sysinfo(b"\xef\xbb\xbfModel=KD4066-0001\nCapVerison=2.0\n"), "explain_sysinfo record")
check([(l.outcome, l.reason, l.suggestion) for l in explained.lines] == [(kestrova.LineOutcome.SKIPPED, "byte-order-mark", None), (kestrova.LineOutcome.IGNORED, "unknown-key", "CapVersion")], "explain_sysinfo lines")
check(explained.to_json().startswith('{"schema_version": 1, "Model": ') and [w.code for w in explained.warnings] == ["byte-order-mark", "no-model-line"], "explain_sysinfo document")
mapped = kestrova.explain_id("qn5463-abcdefghij")
check((mapped.supported, mapped.reason, mapped.suggestion) == (False, "letter-case", "QN5463-ABCDEFGHIJ"), "explain_id")

kestrova.set_data_file_path("/var/lib/host/devices.dat")
check(kestrova.data_file_path() == "/var/lib/host/devices.dat", "data_file_path")

for call in (kestrova.friendly_name, kestrova.server_param, kestrova.parse_sysinfo, kestrova.explain_id, kestrova.set_data_file_path):
    for bad, error in (("a\0b", ValueError), (42, TypeError)):
        try:
            call(bad)
        except error:
            continue
        check(False, f"{call.__name__}({bad!r}) did not raise {error.__name__}")

print(f"smoke: kestrova {'.'.join(map(str, kestrova.version()))} from {kestrova.__file__}: all answers as expected")
