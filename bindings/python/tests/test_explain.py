# SPDX-License-Identifier: MIT
"""The typed explanations against the tool's documents, and how the package
reaches the explanation library.

The differential tests run the kestrova tool that KESTROVA_TOOL names (the
bindings stage builds it beside the libraries); its document of a text, or
of an identification string, less its "input" member, is the library's,
and the package's to_json() must be those bytes, its typed members the
document's members.
"""

from __future__ import annotations

import copy
import ctypes
import dataclasses
import json
import os
import pathlib
import pickle
import random
import subprocess
import sys
import threading

import pytest

import kestrova
from conftest import REPO
from kestrova import LineOutcome, native
from test_differential import SEED, friendly_names, generated_ids, generated_text  # noqa: F401

HERE = pathlib.Path(__file__).resolve().parent
SIXTEEN = REPO / "bench" / "data" / "server_16ch.txt"


@pytest.fixture(scope="module")
def tool():
    path = os.environ.get("KESTROVA_TOOL")
    if not path:
        pytest.skip("KESTROVA_TOOL does not name a kestrova tool to hold the documents to")
    return path


def without_input(output: bytes) -> bytes:
    """The tool's document less its first member, "input"."""
    text = output.decode("utf-8")
    start = '{"input": '
    assert text.startswith(start), text[:40]
    _, end = json.JSONDecoder().raw_decode(text, len(start))
    assert text[end : end + 2] == ", ", text[:end + 2]
    return ("{" + text[end + 2 :]).encode("utf-8")


def tool_sysinfo_document(tool, text: bytes) -> bytes:
    done = subprocess.run([tool, "parse", "--json", "--explain", "-"], input=text, capture_output=True, check=True)
    assert done.stdout.endswith(b"}\n") and done.stdout.count(b"\n") == 1
    return without_input(done.stdout[:-1])


def tool_id_documents(tool, ids):
    done = subprocess.run([tool, "map", "--json", "--explain", *ids], capture_output=True)
    assert done.returncode in (0, 1), done.stderr
    lines = done.stdout.split(b"\n")
    assert lines[-1] == b"" and len(lines) == len(ids) + 1
    return [without_input(line) for line in lines[:-1]]


def assert_sysinfo_typed(explained, document: dict):
    assert type(explained) is kestrova.SysInfoExplanation
    assert explained.schema_version == document["schema_version"] == 1
    assert explained.channel_count == document["ChannelCount"]
    assert dataclasses.asdict(explained.line_counts) == document["line_counts"]
    assert [(w.code, w.message) for w in explained.warnings] == [(w["code"], w["message"]) for w in document["warnings"]]
    assert type(explained.lines) is tuple and len(explained.lines) == len(document["lines"])
    for line, entry in zip(explained.lines, document["lines"]):
        assert type(line.outcome) is LineOutcome and line.outcome.value == entry["outcome"]
        # "field" and "suggestion" are absent where the line has none.
        members = {k: v for k, v in dataclasses.asdict(line).items() if v is not None or k not in ("field", "suggestion")}
        members["outcome"] = line.outcome.value
        assert members == entry


def assert_id_typed(explained, document: dict):
    assert type(explained) is kestrova.IdExplanation
    long_code = document.get("long_code")
    assert (
        explained.schema_version, explained.supported, explained.friendly_name, explained.reason,
        explained.family, explained.suggestion, explained.explanation,
    ) == (
        1, document["supported"], document.get("FriendlyName"), document["reason"],
        document["family"], document.get("suggestion"), tuple(document["explanation"]),
    )  # fmt: skip
    assert explained.long_code == (None if long_code is None else kestrova.LongCode(**long_code))


# Lines that reach every outcome and the reasons a host meets most: keys
# misspelt or in the wrong case, flag names, numbers and texts too long.
EXTRA_LINES = [
    b"CapVerison=2.0", b"Hostname=x", b"Locaton1=Gate", b"VideoCodec=JPG", b"VideoCodec=JPEG;H263",
    b"AudioCodec=G722,MPEG4", b"RTSPPort=99999999999", b"RTSPPort=12a", b"CapVersion=2.0.0",
    b"HostName=" + b"h" * 40, b"no equals sign", b"=value", b"HostName=   ", b"K" * 30 + b"=1",
    b"X" * 300, b"Location=Hall", b"Preset3=Gate", b"PTZEnabled=1", b"Model=" + b"Z" * 45,
]  # fmt: skip
# Bytes of double-byte code pages: lead bytes with trail bytes that are
# ASCII punctuation, an equals sign and a backslash among them.
DBCS = [b"\x82\xa0", b"\x81\x5c", b"\x88\x3d", b"\x95\x5c\x8e\xa6", b"\xa4\x40", b"\x81"]


def explain_texts(rng, names):
    """Generated texts with the shapes that the explanation names: CR LF and
    other line ends, a byte-order mark, a NUL byte with more after it,
    double-byte code-page bytes, the lines above, and the empty text."""
    yield b""
    yield b"\r\n\r\n"
    for _ in range(300):
        lines = generated_text(rng, names).split(b"\n")
        for _ in range(rng.randrange(4)):
            lines.insert(rng.randrange(len(lines) + 1), rng.choice(EXTRA_LINES))
        for _ in range(rng.randrange(3) if rng.random() < 0.3 else 0):
            i = rng.randrange(len(lines))
            j = rng.randrange(len(lines[i]) + 1)
            lines[i] = lines[i][:j] + rng.choice(DBCS) + lines[i][j:]
        text = rng.choice([b"\r\n", b"\n"]).join(lines)
        if rng.random() < 0.1:
            text = b"\xef\xbb\xbf" + text
        if rng.random() < 0.1:
            i = rng.randrange(len(text) + 1)
            text = text[:i] + b"\0" + text[i:] + b"\nHostName=after the NUL"
        yield text


def test_the_explanation_of_a_text_is_the_tools_document(tool, friendly_names):
    rng = random.Random(SEED)
    outcomes, warnings, reasons = set(), set(), set()
    for text in explain_texts(rng, friendly_names):
        explained = kestrova.explain_sysinfo(text)
        expected = tool_sysinfo_document(tool, text)
        assert explained.to_json().encode("utf-8") == expected == explained.raw, text
        document = json.loads(expected)
        assert_sysinfo_typed(explained, document)
        # The record is parse_sysinfo's, of the text up to its first NUL.
        assert explained.record == kestrova.parse_sysinfo(text.split(b"\0")[0])
        outcomes |= {line.outcome for line in explained.lines}
        warnings |= {w.code for w in explained.warnings}
        reasons |= {line.reason for line in explained.lines}
    # The texts reach what they are made to.
    assert outcomes == set(LineOutcome)
    assert warnings == {"nul-byte", "byte-order-mark", "no-model-line", "empty-text"}
    assert {"unknown-key", "key-case", "text-cut", "number-clamped", "unknown-names", "flag-separator"} <= reasons


NEAR_MISSES = [
    "QN5463-ABCDEFGHIJ", "qn5463-abcdefghij", "Qn5463-ABCDEFGHIJ", " QN5463-ABCDEFGHIJ ", " qn5463-abcdefghij",
    "KD5063-1K0001XY", "kd5063-1k0001xy", "KD5063-1K", "KD5063-1k0001XY", "QN5463", "QN546", "",
    "xx9999-0000000", "QN5463-\u00c4BC", "KD5063-1T-MOVA", "kd5063-1t-mova",
]  # fmt: skip


def test_the_explanation_of_an_id_is_the_tools_document(tool, friendly_names):
    rng = random.Random(SEED)
    ids = [i.encode() for i in NEAR_MISSES]
    generated = [i for i in generated_ids(rng, friendly_names, 1500) if not i.startswith(b"-")]
    ids += generated + [i.lower() for i in generated[:300]] + [b" " + i for i in generated[:100]]
    reasons = set()
    for device, expected in zip(ids, tool_id_documents(tool, ids)):
        explained = kestrova.explain_id(device)
        assert explained.to_json().encode("utf-8") == expected == explained.raw, device
        assert_id_typed(explained, json.loads(expected))
        reasons.add(explained.reason)
    assert len(reasons) == 8, reasons  # every reason a mapping has
    # A str is its UTF-8 bytes, or the bytes of the encoding given.
    assert kestrova.explain_id("QN5463-\u00c4BC") == kestrova.explain_id("QN5463-\u00c4BC".encode())
    assert kestrova.explain_id("QN5463-\u00c4BCD", encoding="latin-1").raw == kestrova.explain_id(b"QN5463-\xc4BCD").raw


def test_what_a_host_is_told():
    explained = kestrova.explain_sysinfo("Model=KD4066-0001\nCapVerison=2.0\n")
    line = explained.lines[1]
    assert (line.line, line.offset, line.key, line.outcome, line.reason, line.suggestion, line.field) == (
        2, 18, "CapVerison", LineOutcome.IGNORED, "unknown-key", "CapVersion", None,
    )  # fmt: skip
    assert explained.line_counts == kestrova.LineCounts(taken=1, skipped=0, refused=0, ignored=1, altered=0)
    assert explained.record.model == "KD4066-0001" and explained.channel_count == 0
    marked = kestrova.explain_sysinfo(b"\xef\xbb\xbfModel=KD4066-0001\n")
    assert [w.code for w in marked.warnings] == ["byte-order-mark", "no-model-line"]
    assert [(line.outcome, line.reason, line.field) for line in marked.lines] == [
        (LineOutcome.SKIPPED, "byte-order-mark", None)
    ]
    assert marked.record.model == ""
    cut = kestrova.explain_sysinfo(b"Model=QN5463\n\0HostName=gate\n")
    assert [w.code for w in cut.warnings] == ["nul-byte"] and len(cut.lines) == 1
    assert cut.record == kestrova.parse_sysinfo("Model=QN5463\n")
    mapped = kestrova.explain_id("qn5463-abcdefghij")
    assert (mapped.supported, mapped.reason, mapped.family, mapped.suggestion, mapped.friendly_name) == (
        False, "letter-case", "QN5463", "QN5463-ABCDEFGHIJ", None,
    )  # fmt: skip


def test_the_example_host_prints_what_a_text_lost():
    done = subprocess.run(
        [sys.executable, str(HERE.parent / "examples" / "explain_host.py")],
        capture_output=True, text=True, check=True,
    )  # fmt: skip
    lines = done.stdout.splitlines()
    assert "line 2: ignored, unknown-key, suggestion CapVersion" in lines
    assert (
        "byte-order mark: Model lines [], Model '', line 1 skipped (byte-order-mark),"
        " warnings ['byte-order-mark', 'no-model-line']"
    ) in lines
    assert any(line.startswith("WARNING camera-7: line 2 ignored:") for line in lines), lines


@pytest.mark.parametrize(
    "text", [b"Model=QN5463\r\nHostName=gate\r\n", "Model=QN5463\nLocation1=T\u00fcr\n", bytearray(b"Model=QN5463\0X=1")]
)
def test_a_text_is_taken_as_parse_sysinfo_takes_it(text):
    data = text.encode() if isinstance(text, str) else bytes(text)
    explained = kestrova.explain_sysinfo(text)
    assert explained == kestrova.explain_sysinfo(data)
    assert explained.record == kestrova.parse_sysinfo(data.split(b"\0")[0])
    latin = kestrova.explain_sysinfo(data, encoding="latin-1")
    assert latin.raw == explained.raw
    assert latin.record == kestrova.parse_sysinfo(data.split(b"\0")[0], encoding="latin-1")


def test_arguments_that_are_refused():
    # explain_id takes its argument as the other calls do (test_api's
    # tables); explain_sysinfo as parse_sysinfo, but for a NUL.
    for bad in (None, 42, memoryview(b"Model=QN5463")):
        with pytest.raises(TypeError):
            kestrova.explain_sysinfo(bad)
    with pytest.raises(LookupError):
        kestrova.explain_sysinfo(b"Model=QN5463", encoding="no-such-codec")


class _FailingLibrary:
    """Stands in for the explanation library: every call returns status,
    and each Free is recorded."""

    def __init__(self, status):
        self.status = status
        self.freed = []

    def _call(self, *arguments):
        return self.status

    KestrovaExplain_SysInfo = KestrovaExplain_Id = _call

    def KestrovaExplain_Free(self, json):
        self.freed.append(ctypes.cast(json, ctypes.c_void_p).value)


@pytest.mark.parametrize(
    "status, error",
    [(native.STATUS_OUT_OF_MEMORY, MemoryError), (native.STATUS_NOT_FOUND, kestrova.KestrovaError), (7, kestrova.KestrovaError)],
)
def test_a_failure_status_raises_and_the_document_is_still_freed(monkeypatch, status, error):
    for function, call, argument in [
        ("KestrovaExplain_SysInfo", kestrova.explain_sysinfo, "Model=QN5463"),
        ("KestrovaExplain_Id", kestrova.explain_id, "QN5463-ABCDEFGHIJ"),
    ]:
        library = _FailingLibrary(status)
        monkeypatch.setattr(native, "explain_library", lambda: library)
        with pytest.raises(error) as caught:
            call(argument)
        assert function in str(caught.value)
        if error is kestrova.KestrovaError:
            assert (caught.value.function, caught.value.status) == (function, status)
        assert library.freed == [None]  # Free(NULL): nothing was written, and Free is called anyway


def fresh():
    return kestrova.explain_sysinfo(SIXTEEN.read_bytes())


def test_an_explanation_is_the_explanation_given_every_member():
    given = dataclasses.replace(fresh())  # made by the constructor, every member given
    names = [f.name for f in dataclasses.fields(kestrova.SysInfoExplanation)]
    for name in names:
        value = getattr(fresh(), name)  # each read first on an explanation of its own
        assert value == getattr(given, name) and type(value) is type(getattr(given, name)), name
    assert vars(fresh()) == {"raw": given.raw}  # nothing decoded until asked for
    assert fresh() == given and hash(fresh()) == hash(given) and repr(fresh()) == repr(given)
    assert dataclasses.asdict(fresh()) == dataclasses.asdict(given)
    assert copy.deepcopy(fresh()) == given
    for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
        data = pickle.dumps(fresh(), protocol)
        assert data == pickle.dumps(given, protocol) and pickle.loads(data) == given, protocol
    with pytest.raises(dataclasses.FrozenInstanceError):
        fresh().lines = ()
    assert fresh().to_json() == given.to_json()


def test_an_explanation_read_by_many_threads_gives_each_the_same_members():
    names = [f.name for f in dataclasses.fields(kestrova.SysInfoExplanation)]
    for _ in range(10):
        explained = fresh()
        start = threading.Barrier(8)
        seen = []

        def read():
            start.wait()
            seen.append([getattr(explained, name) for name in reversed(names)])

        threads = [threading.Thread(target=read) for _ in range(8)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        assert len(seen) == 8 and all(all(a is b for a, b in zip(v, seen[0])) for v in seen)


@pytest.mark.parametrize(
    "override, folder, beside, expected",
    [
        ("/opt/x/libkestrova_explain.so.1", "DIR", True, ["/opt/x/libkestrova_explain.so.1"]),
        (None, "DIR", True, ["DIR/libkestrova_explain.so.1", "libkestrova_explain.so.1"]),
        (None, "DIR", False, ["libkestrova_explain.so.1"]),
        (None, None, True, ["libkestrova_explain.so.1"]),  # the system loader found the kestrova library
        ("", "DIR", True, ["DIR/libkestrova_explain.so.1", "libkestrova_explain.so.1"]),
    ],
)
@pytest.mark.skipif(sys.platform != "linux", reason="the names are Linux's")
def test_explain_library_candidates(monkeypatch, tmp_path, override, folder, beside, expected):
    if beside:
        (tmp_path / "libkestrova_explain.so.1").write_bytes(b"")
    monkeypatch.setattr(native, "_lib_folder", folder and str(tmp_path))
    if override is None:
        monkeypatch.delenv("KESTROVA_EXPLAIN_LIBRARY", raising=False)
    else:
        monkeypatch.setenv("KESTROVA_EXPLAIN_LIBRARY", override)
    assert native.explain_library_candidates() == [c.replace("DIR", str(tmp_path)) for c in expected]


def test_an_explain_library_that_cannot_be_loaded_is_named(tmp_path):
    missing = str(tmp_path / "libkestrova_explain.so.1")
    with pytest.raises(kestrova.LibraryNotFoundError, match="KESTROVA_EXPLAIN_LIBRARY") as caught:
        native.load_explain_library(missing)
    assert missing in str(caught.value)
    with pytest.raises(kestrova.LibraryNotFoundError, match="libc.so.6: lacks KestrovaExplain_SysInfo"):
        native.load_explain_library("libc.so.6")
    assert native.EXPLAIN_EXPORTS == ("KestrovaExplain_SysInfo", "KestrovaExplain_Id", "KestrovaExplain_Free")


def test_a_relative_kestrova_library_finds_the_explanation_library_beside_it_from_any_folder(library_path, tmp_path):
    # The folder is the one of the import, where the relative path was read.
    library = pathlib.Path(library_path).resolve()
    if not (library.parent / "libkestrova_explain.so.1").is_file():
        pytest.skip("no explanation library beside the kestrova library")
    (tmp_path / "a" / "b").mkdir(parents=True)
    program = "import os, kestrova; os.chdir('a/b'); print(kestrova.explain_id('QN5463-ABCDEFGHIJ').friendly_name)"
    env = dict(os.environ, KESTROVA_LIBRARY=os.path.relpath(library, tmp_path))
    env.pop("KESTROVA_EXPLAIN_LIBRARY", None)
    env["PYTHONPATH"] = str(pathlib.Path(kestrova.__file__).resolve().parents[1])  # this package, from any folder
    done = subprocess.run([sys.executable, "-c", program], cwd=tmp_path, env=env, capture_output=True, text=True)
    assert (done.returncode, done.stdout) == (0, "QN5463-ABCD\n"), done.stderr
