# SPDX-License-Identifier: MIT
"""The package's functions and records against what the library answers."""

from __future__ import annotations

import copy
import dataclasses
import pathlib
import pickle
import subprocess
import sys
import threading
import weakref

import pytest

import kestrova
from kestrova import AudioCodec, StreamingProtocol, VideoCodec, native

SAMPLES = pathlib.Path(__file__).resolve().parents[3] / "samples"


def test_version(probe):
    header = tuple(probe.constants[f"KESTROVA_VERSION_{p}"] for p in ("MAJOR", "MINOR", "PATCH", "BUILD"))
    assert kestrova.version() == header
    assert all(type(part) is int for part in kestrova.version())


@pytest.mark.parametrize(
    "device, name",
    [
        ("KD5063-1K0001XY", "QN81630001X"),  # a long prefix and the 5 characters after it
        ("KD5063-1T-MOVA", "QN8167-MOVA"),
        ("QN5463-ABCDEFGHIJ", "QN5463-ABCD"),  # a friendly name: the first 11 characters
        ("QN8167-MOVA", "QN8167-MOVA"),  # exactly 11 characters
        ("QN5463", None),  # a whole friendly name, but shorter than 11
        ("KD5063-1K000", None),  # a long prefix below 14 characters
        ("qn5463-abcdefghij", None),  # case matters
        ("", None),
    ],
)
def test_friendly_name(device, name):
    assert kestrova.friendly_name(device) == name
    assert kestrova.friendly_name(device.encode()) == name
    assert kestrova.friendly_name(bytearray(device.encode())) == name


def test_friendly_name_encoding_keyword():
    # The mapped name is the first 11 bytes: a character of two UTF-8 bytes
    # takes two of them, one Latin-1 byte only one.
    assert kestrova.friendly_name("QN5463-\u00c4BCDE", encoding="latin-1") == "QN5463-\u00c4BCD"
    assert kestrova.friendly_name("QN5463-\u00c4BCDE") == "QN5463-\u00c4BC"
    # A character cut in two reads as U+FFFD; the bytes went in unchanged.
    assert kestrova.friendly_name("QN5463-ABC\u00c4D") == "QN5463-ABC\ufffd"
    with pytest.raises(UnicodeEncodeError):
        kestrova.friendly_name("QN5463-\u4e2dABCDE", encoding="latin-1")


TEXT_CALLS = [
    ("friendly_name", kestrova.friendly_name),
    ("server_param", kestrova.server_param),
    ("server_param_by_name", kestrova.server_param_by_name),
    ("parse_sysinfo", kestrova.parse_sysinfo),
    ("explain_id", kestrova.explain_id),
    ("set_data_file_path", kestrova.set_data_file_path),
]


@pytest.mark.parametrize("name, call", TEXT_CALLS)
@pytest.mark.parametrize("text", ["QN5463-ABCD\0EFGHIJ", b"QN5463-ABCDEFGHIJ\0", "\0"])
def test_a_nul_inside_a_text_raises_value_error(name, call, text):
    with pytest.raises(ValueError, match="NUL"):
        call(text)


@pytest.mark.parametrize("name, call", TEXT_CALLS)
@pytest.mark.parametrize("value", [None, 5, 1.5, ["QN5463-ABCDEFGHIJ"], memoryview(b"QN5463-ABCDEFGHIJ")])
def test_a_wrong_type_raises_type_error(name, call, value):
    with pytest.raises(TypeError):
        call(value)


def test_server_param_fields():
    param = kestrova.server_param("KD5063-1K0001XY")
    assert param is not None
    assert param.name == "QN81630001X"
    assert (param.camera_number, param.uart_number, param.di_number, param.do_number) == (1, 1, 1, 1)
    assert param.video_codec is VideoCodec.H263 and type(param.audio_codec) is AudioCodec
    assert param.video_path == "/cgi-bin/video.263"
    assert param.quad_path == "" and param.downstream_path == ""
    assert param.camera_control_path == "/cgi-bin/camctrl.cgi"
    assert param.send_data_path == "/cgi-bin/senddata.cgi"
    assert (param.family_code, param.family_text, param.family_value) == (3, "0", (0, 0, 2, 2))
    assert len(param.raw) == native.SERVER_PARAM_SIZE and param.raw.startswith(b"QN81630001X\0")
    four = kestrova.server_param(b"QN5463-ABCDEFGHIJ")
    assert (four.camera_number, four.quad_path) == (4, "/cgi-bin/quad.cgi")
    assert kestrova.server_param("QN5463") is None
    assert kestrova.server_param("XX0000-UNKNOWN") is None


class _NotBytes(int):
    def __contains__(self, item):
        return False


class _OddText(str):
    """A str whose own encode gives an object that passes for bytes
    without a NUL, and that ctypes would pass on as an address."""

    def encode(self, *args, **kwargs):
        return _NotBytes(16)


@pytest.mark.parametrize("name, call", TEXT_CALLS[:-1])
def test_a_str_subclass_is_taken_as_its_text(name, call):
    for text in ["QN5463-ABCDEFGHIJ", "Model=QN5463\nLocation1=Gate\n"]:
        assert call(_OddText(text)) == call(text)


def test_records_are_frozen():
    param = kestrova.server_param("QN5463-ABCDEFGHIJ")
    info = kestrova.parse_sysinfo("")
    for record, attribute in [(param, "camera_number"), (info, "model"), (info, "raw")]:
        with pytest.raises(dataclasses.FrozenInstanceError):
            setattr(record, attribute, 0)
    assert type(info.location) is tuple and type(info.preset[0]) is tuple


SYSINFO_TEXTS = sorted(SAMPLES.glob("*.txt")) + sorted((SAMPLES.parent / "bench" / "data").glob("*.txt"))
SYSINFO_TEXTS += sorted((pathlib.Path(__file__).resolve().parents[1] / "bench" / "data").glob("*.txt"))


def parsed_records():
    for path in SYSINFO_TEXTS:
        for encoding in ["utf-8", "latin-1"]:
            yield f"{path.name}-{encoding}", lambda p=path, e=encoding: kestrova.parse_sysinfo(p.read_bytes(), encoding=e)
    for device in ["QN5463-ABCDEFGHIJ", "KD4107-ABCDEFGHIJ", "KD5063-1T-MOVA", "QN81630001X"]:
        yield device, lambda d=device: kestrova.server_param(d)
        yield f"{device}-latin-1", lambda d=device: kestrova.server_param(d, encoding="latin-1")
    yield "by name", lambda: kestrova.server_param_by_name("KD81x3-BESK")
    yield "from bytes", lambda: kestrova.ServerParam.from_bytes(kestrova.server_param("QN5463-ABCDEFGHIJ").raw)


@pytest.mark.parametrize("make", [m for _, m in parsed_records()], ids=[n for n, _ in parsed_records()])
def test_a_record_is_the_record_given_every_field(make):
    # A record from the library decodes its fields as they are read;
    # nothing of that shows. Each check starts from a record of which
    # nothing was read.
    given = dataclasses.replace(make())  # made by the constructor, every field given
    record_type = type(given)
    for name in [f.name for f in dataclasses.fields(record_type)]:
        value = getattr(make(), name)
        assert value == getattr(given, name) and type(value) is type(getattr(given, name)), name
    assert type(make()) is record_type
    assert make() == given and given == make() and hash(make()) == hash(given)
    assert repr(make()) == repr(given)
    assert dataclasses.asdict(make()) == dataclasses.asdict(given)
    assert copy.copy(make()) == given and copy.deepcopy(make()) == given
    for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
        data = pickle.dumps(make(), protocol)
        assert data == pickle.dumps(given, protocol), protocol
        assert pickle.loads(data) == given
    assert weakref.ref(make()) is not None
    # As in a record whose tuples the constructor was given, no tuple is
    # one object twice (a pickle would then refer back to the first).
    record = make()
    tuples = [v for v in vars(dataclasses.replace(record)).values() if type(v) is tuple]
    tuples += [t for v in tuples for t in v if type(t) is tuple]
    assert len({id(t) for t in tuples}) == len(tuples)


def test_a_record_from_bytes_raises_where_it_always_did():
    raw = kestrova.parse_sysinfo("Model=QN5463\nLocation1=Gate\n").raw
    not_utf8 = raw.replace(b"Gate", b"G\xffte")
    with pytest.raises(LookupError):
        kestrova.SysInfo.from_bytes(raw, encoding="no-such-codec")
    with pytest.raises(UnicodeDecodeError):
        kestrova.SysInfo.from_bytes(not_utf8, errors="strict")
    with pytest.raises(ValueError):
        kestrova.SysInfo.from_bytes(raw[:-1])
    with pytest.raises(TypeError, match="must be str"):  # decoding's own words
        kestrova.SysInfo.from_bytes(raw, encoding=["utf-8"])
    with pytest.raises(TypeError):
        kestrova.SysInfo.from_bytes("text")
    assert kestrova.SysInfo.from_bytes(not_utf8).location[1] == "G\ufffdte"
    assert kestrova.SysInfo.from_bytes(raw, errors="strict").location[1] == "Gate"
    assert not hasattr(kestrova.SysInfo, "model")  # a field has no class attribute, as before
    param = kestrova.server_param("QN5463-ABCDEFGHIJ").raw
    with pytest.raises(LookupError):
        kestrova.ServerParam.from_bytes(param, encoding="no-such-codec")
    with pytest.raises(UnicodeDecodeError):
        kestrova.ServerParam.from_bytes(param.replace(b"QN5463", b"QN\xff463"), encoding="ascii", errors="strict")
    with pytest.raises(ValueError):
        kestrova.ServerParam.from_bytes(param + b"\0")
    assert not hasattr(kestrova.ServerParam, "name")


@pytest.mark.parametrize(
    "record, raw",
    [(kestrova.SysInfo, lambda: kestrova.parse_sysinfo("Model=QN5463\nLocation1=Gate\n").raw),
     (kestrova.ServerParam, lambda: kestrova.server_param("QN5463-ABCDEFGHIJ").raw)],
    ids=["SysInfo", "ServerParam"],
)
def test_a_subclass_from_bytes_is_itself_with_its_records_size(record, raw):
    subclass = type("Mine", (record,), {})
    made = subclass.from_bytes(raw())
    assert type(made) is subclass
    assert dataclasses.asdict(made) == dataclasses.asdict(record.from_bytes(raw()))
    with pytest.raises(ValueError, match=f"a {record.__name__} record has {len(raw())} bytes"):
        subclass.from_bytes(raw() + b"\0")


@pytest.mark.parametrize(
    "make",
    [lambda: kestrova.parse_sysinfo((SAMPLES / "server-4ch.txt").read_bytes()), lambda: kestrova.server_param("QN5463-ABCDEFGHIJ")],
    ids=["SysInfo", "ServerParam"],
)
def test_a_record_read_by_many_threads_at_once_gives_each_the_same_values(make):
    names = [f.name for f in dataclasses.fields(make())]
    for _ in range(20):
        info = make()
        start = threading.Barrier(8)
        seen = []

        def read():
            start.wait()
            seen.append([getattr(info, name) for name in reversed(names)])

        threads = [threading.Thread(target=read) for _ in range(8)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        assert len(seen) == 8
        assert all(all(a is b for a, b in zip(values, seen[0])) for values in seen)


def test_an_unread_field_cannot_be_set_either():
    info = kestrova.parse_sysinfo("Model=QN5463")
    param = kestrova.server_param("QN5463-ABCDEFGHIJ")
    for record, attribute in [(info, "host_name"), (info, "preset"), (info, "_source"), (param, "video_path"), (param, "_source")]:
        with pytest.raises(dataclasses.FrozenInstanceError):
            setattr(record, attribute, "x")
        with pytest.raises(dataclasses.FrozenInstanceError):
            delattr(record, attribute)
    assert info.host_name == "" and info.model == "QN5463"
    assert param.video_path == "/cgi-bin/video.jpg"


@pytest.mark.parametrize(
    "name, family_ptz_path, audio",
    [
        ("KD4066", "", AudioCodec.GAMR),  # a friendly name of family KD41x8, not the family KD4066
        ("KD81x3-BESK", "", AudioCodec(0)),  # the one way to family KD4066
        ("QN8167-MOVA-EXTRA", "/cgi-bin/camctrl.cgi", AudioCodec.G722 | AudioCodec.G729),
    ],
)
def test_server_param_by_name(name, family_ptz_path, audio):
    param = kestrova.server_param_by_name(name)
    assert param.name == name
    assert param.camera_control_path == family_ptz_path
    assert param.audio_codec == audio


@pytest.mark.parametrize("name", ["QN816X", "KD8191", "RW81xx", "rw81x7", ""])
def test_server_param_by_name_unknown(name):
    assert kestrova.server_param_by_name(name) is None


def test_server_param_by_name_keeps_at_most_39_bytes():
    assert kestrova.server_param_by_name("QN5463" + "x" * 60).name == "QN5463" + "x" * 33


def test_models():
    names = kestrova.models()
    assert len(names) == native.FRIENDLY_NAME_COUNT
    assert names[0] == "QN5463" and names[7] == "QN8167-MOVA"
    assert names[41] == names[45] == "KD21x8"
    assert names.count("KD21x8") == 2 and len(set(names)) == native.FRIENDLY_NAME_COUNT - 1
    assert all(kestrova.server_param_by_name(n) is not None for n in names)


class RecordingLibrary:
    """Stands in for the loaded library, forwarding every call, and records
    what the list release was given."""

    def __init__(self, real, enumerate_status=None):
        self._real = real
        self._enumerate_status = enumerate_status
        self.freed = []

    def __getattr__(self, name):
        return getattr(self._real, name)

    def Kestrova_EnumerateSupportingMode(self, names, count):
        if self._enumerate_status is not None:
            return self._enumerate_status
        return self._real.Kestrova_EnumerateSupportingMode(names, count)

    def Kestrova_FreeFriendlyNameList(self, names):
        status = self._real.Kestrova_FreeFriendlyNameList(names)
        self.freed.append(bool(names._obj))  # the list pointer after the release
        return status


def test_models_releases_the_list_when_reading_it_fails(monkeypatch):
    recorder = RecordingLibrary(native.lib)
    monkeypatch.setattr(kestrova, "_lib", recorder)
    with pytest.raises(LookupError):
        kestrova.models(encoding="no-such-codec")
    assert recorder.freed == [False]  # released once, and the pointer is null
    assert kestrova.models()[0] == "QN5463"
    assert recorder.freed == [False, False]


def test_models_out_of_memory(monkeypatch):
    recorder = RecordingLibrary(native.lib, enumerate_status=native.STATUS_OUT_OF_MEMORY)
    monkeypatch.setattr(kestrova, "_lib", recorder)
    with pytest.raises(MemoryError):
        kestrova.models()
    assert recorder.freed == []  # nothing was allocated, so nothing is released


def test_another_failure_status_raises_kestrova_error(monkeypatch):
    recorder = RecordingLibrary(native.lib, enumerate_status=-7)
    monkeypatch.setattr(kestrova, "_lib", recorder)
    with pytest.raises(kestrova.KestrovaError) as caught:
        kestrova.models()
    assert caught.value.status == -7


def test_parse_sysinfo_sample():
    info = kestrova.parse_sysinfo((SAMPLES / "server-4ch.txt").read_bytes())
    assert info.model == "QN5463-R2" and info.host_name == "gate-east"
    assert info.location[:3] == ("Lobby", "Loading bay", "")
    assert info.ptz_enabled[:4] == (0, -1, 1, -1) and len(info.ptz_enabled) == 16
    assert info.preset[1][3] == "Door" and info.preset[2][0] == "Stairs"
    assert (len(info.preset), len(info.preset[0])) == (16, 20)
    assert info.cap_version == 2 << 16 and info.event == -1
    assert (info.rtsp_port, info.rtsp_access_name) == (8554, "live.sdp?stream=a")
    assert (info.camera_number, info.uart_number, info.di_number, info.do_number) == (4, 2, 4, 2)
    assert info.video_codec == VideoCodec.JPEG | VideoCodec.H263
    assert info.audio_codec is AudioCodec.G722
    assert info.streaming_protocol == (
        StreamingProtocol.SG_JPEG_HTTP | StreamingProtocol.MP_MJPEG_HTTP | StreamingProtocol._3000_AV_TCP
    )
    assert info.streaming_protocol.device_names == ("SG_JPEG_HTTP", "MP_MJPEG_HTTP", "3000_AV_TCP")
    assert info.motion_detection_method == 1
    assert len(info.raw) == native.SYSINFO_SIZE


@pytest.mark.parametrize(
    "text, stored, parts",
    [("CapVersion=0103", 1 << 16 | 3, (1, 3)), ("CapVersion=9912", 99 << 16 | 12, (99, 12)), ("Model=QN5463", -1, None)],
)
def test_cap_version_parts(text, stored, parts):
    info = kestrova.parse_sysinfo(text)
    assert (info.cap_version, info.cap_version_parts) == (stored, parts)


def test_parse_sysinfo_defaults_and_cleared_record():
    info = kestrova.parse_sysinfo(b"")
    assert info.ptz_enabled == (-1,) * 16
    assert (info.cap_version, info.event, info.camera_number, info.motion_detection_method) == (-1, -1, 1, 1)
    assert (info.video_codec, info.audio_codec, info.streaming_protocol) == (0, 0, 0)
    assert (info.model, info.host_name, info.rtsp_access_name, info.rtsp_port) == ("", "", "", 0)
    assert info.location == ("",) * 16


def test_full_width_texts_read_their_whole_width_and_no_further():
    preset = "P" * 32
    access = "a" * 256
    # A four-channel device: preset keys carry the channel, a dash and the slot.
    text = f"Model=QN5463\nPreset0-9={preset}\nPreset0-8={preset}\nRTSPAccessName={access}xyz\n"
    info = kestrova.parse_sysinfo(text)
    assert info.preset[0][9] == preset and info.preset[0][8] == preset
    assert info.preset[0][10] == ""
    assert info.rtsp_access_name == access
    # The same from a record whose bytes after each full field are not zero.
    raw = bytearray(info.raw)
    slot10 = native.SysInfo.Preset.offset + 10 * 32
    raw[slot10 : slot10 + 4] = b"NEXT"
    raw[native.SysInfo.Reserved.offset : native.SysInfo.Reserved.offset + 2] = b"RR"
    again = kestrova.SysInfo.from_bytes(bytes(raw))
    assert again.preset[0][9] == preset and again.preset[0][10] == "NEXT"
    assert again.rtsp_access_name == access


def test_parse_sysinfo_text_encoding():
    host = "caf\u00e9-" + "x" * 25 + "\u00e9"  # 33 bytes in UTF-8: the library keeps 32
    info = kestrova.parse_sysinfo(f"HostName={host}\nLocation0=\u00e9\nModel=QN5463\n")
    assert info.host_name == host[:-1] + "\ufffd"
    assert info.raw[41 : 41 + 32] == host.encode()[:32]
    assert info.location[0] == "\u00e9"
    latin = kestrova.parse_sysinfo("HostName=caf\u00e9".encode("latin-1"), encoding="latin-1")
    assert latin.host_name == "caf\u00e9"


@pytest.mark.parametrize(
    "flag_type, key",
    [(VideoCodec, "VideoCodec"), (AudioCodec, "AudioCodec"), (StreamingProtocol, "StreamingProtocol")],
)
def test_every_flag_member_is_the_bit_the_parser_gives_its_device_name(flag_type, key):
    attribute = {"VideoCodec": "video_codec", "AudioCodec": "audio_codec"}.get(key, "streaming_protocol")
    members = list(flag_type)
    assert len(members) == {VideoCodec: 3, AudioCodec: 4, StreamingProtocol: 13}[flag_type]
    for member in members:
        info = kestrova.parse_sysinfo(f"{key}={member.device_name}")
        value = getattr(info, attribute)
        assert type(value) is flag_type and value is member
        assert flag_type.from_device_name(member.device_name) is member
        assert member.name.lstrip("_") == member.device_name
    everything = ",".join(m.device_name for m in members)
    assert getattr(kestrova.parse_sysinfo(f"{key}={everything}"), attribute).device_names == tuple(
        m.device_name for m in members
    )


def test_flag_names():
    assert [m.name for m in StreamingProtocol][2:8] == [
        "_3000_V_HTTP", "_3000_AV_TCP", "_3000_AV_UDP", "_6000_AV_HTTP", "_6000_AV_UDP", "_6000_TALK_HTTP",
    ]
    assert StreamingProtocol.RTP_MCAST == 4096 and AudioCodec.GAMR == 2048 and AudioCodec.AAC4 == 1024
    with pytest.raises(KeyError):
        StreamingProtocol.from_device_name("rtsp_rtp_tcp")
    with pytest.raises(ValueError):
        (VideoCodec.JPEG | VideoCodec.H263).device_name
    assert VideoCodec(1 | 8).device_names == ("JPEG",)  # a bit no name carries is left out


def test_data_file_path_never_set():
    # A fresh process: the library has not stored a path yet.
    script = "import kestrova; print(repr(kestrova.data_file_path()))"
    out = subprocess.run([sys.executable, "-c", script], check=True, capture_output=True, text=True)
    assert out.stdout.strip() == "None"


def test_data_file_path(tmp_path):
    kestrova.set_data_file_path("/var/lib/host/devices.dat")
    assert kestrova.data_file_path() == "/var/lib/host/devices.dat"
    kestrova.set_data_file_path(tmp_path)  # a path object
    assert kestrova.data_file_path() == str(tmp_path)
    kestrova.set_data_file_path(b"C:\\Program Files\\Host\\d.dat")
    assert kestrova.data_file_path() == "C:\\Program Files\\Host\\d.dat"
    kestrova.set_data_file_path("p" * 259)
    assert kestrova.data_file_path() == "p" * 259
    # One byte more, as text or bytes, or a character of two bytes at the
    # end, is refused, and the stored path stays.
    for longer in ("p" * 260, b"p" * 260, "p" * 258 + "\u00e9"):
        with pytest.raises(ValueError, match="260 bytes, and the library keeps at most 259"):
            kestrova.set_data_file_path(longer)
        assert kestrova.data_file_path() == "p" * 259
    kestrova.set_data_file_path("short")
    assert kestrova.data_file_path() == "short"
    kestrova.set_data_file_path("")
    assert kestrova.data_file_path() is None
    kestrova.set_data_file_path("/donn\u00e9es")
    assert kestrova.data_file_path() == "/donn\u00e9es"
    assert kestrova.data_file_path(encoding="latin-1") == "/donn\u00c3\u00a9es"


def test_data_file_path_calls_from_threads_never_see_a_half_set_path():
    # One thread sets two paths in turn while three read. Without the
    # package's lock a read lands inside a set about once in 2400: it sees
    # nothing stored or the start of one path with the rest of the other.
    paths = ["/srv/a/" + "a" * 240, "/srv/bb/" + "b" * 120]
    kestrova.set_data_file_path(paths[0])
    rounds = 4000
    seen = []
    start = threading.Barrier(4)

    def setter():
        start.wait()
        for i in range(rounds):
            kestrova.set_data_file_path(paths[i % 2])

    def reader():
        start.wait()
        seen.append([kestrova.data_file_path() for _ in range(rounds)])

    threads = [threading.Thread(target=setter)] + [threading.Thread(target=reader) for _ in range(3)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    reads = [path for one in seen for path in one]
    assert len(reads) == 3 * rounds
    torn = [path for path in reads if path not in paths]
    assert torn == [], f"{len(torn)} of {len(reads)} reads were torn, as {torn[0]!r}"
