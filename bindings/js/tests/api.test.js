// SPDX-License-Identifier: MIT
// The package's API as a host calls it: answers, texts in and out, the
// arguments it refuses, and the buffers that grow with the texts.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { loadPackage } from "./records.js";

const k = await loadPackage();
const tree = new URL("../../../", import.meta.url);
const header = readFileSync(new URL("include/kestrova.h", tree), "latin1");
const part = (name) => Number(header.match(new RegExp(`#define KESTROVA_VERSION_${name} (\\d+)`))[1]);

test("version() is the header's four parts", () => {
  assert.deepEqual(k.version(), ["MAJOR", "MINOR", "PATCH", "BUILD"].map(part));
});

test("lookups: a supported device, a long prefix, an unsupported one", () => {
  assert.equal(k.friendlyName("KD5063-1K0001XY"), "QN81630001X");
  assert.equal(k.friendlyName("QN5463"), null);
  assert.equal(k.friendlyName(""), null);
  const p = k.serverParam("KD5063-1K0001XY");
  assert.equal(`${p.name}: ${p.cameraNumber} camera(s), video at ${p.videoPath}`,
    "QN81630001X: 1 camera(s), video at /cgi-bin/video.263");
  assert.deepEqual([p.videoCodec, p.videoCodecNames, p.audioCodecNames], [k.VideoCodec.H263, ["H263"], []]);
  assert.equal(p.familyValue.length, 4);
  assert.equal(k.serverParam("QN5463-ABCDEFGHIJ").quadPath, "/cgi-bin/quad.cgi");
  assert.deepEqual(k.serverParamByFriendlyName("KD4066").audioCodecNames, ["GAMR"]);
  assert.equal(k.serverParamByFriendlyName("QN816X"), null);
  assert.equal(k.serverParam("XX0000-UNKNOWN"), null);
  // A string, its UTF-8 bytes and a Buffer are the same argument.
  assert.deepEqual(k.serverParam(new TextEncoder().encode("KD5063-1K0001XY")), p);
  assert.deepEqual(k.serverParam(Buffer.from("KD5063-1K0001XY")), p);
});

test("every answer is a fresh object: changing one leaves the next alone", () => {
  // The answers of one family are made from one kept answer, and its
  // names are kept: what a caller does to an answer reaches neither.
  for (const [call, value] of [[k.serverParam, "KD4066-0001"], [k.serverParam, "KD4066-0002"],
    [k.serverParamByFriendlyName, "KD4066"], [k.serverParamByFriendlyName, "KD4066-0001-A-LONG-NAME"]]) {
    const earlier = call(value);
    const pristine = structuredClone(earlier);
    const first = call(value);
    assert.notEqual(first, earlier);
    first.audioCodecNames.push("changed");
    first.videoCodecNames.length = 0;
    first.familyValue[0] = 99;
    first.name = "changed";
    first.videoPath = "changed";
    delete first.quadPath;
    assert.deepEqual(call(value), pristine, `${call.name}(${value})`);
    assert.deepEqual(k.serverParam("KD4066-0003").audioCodecNames, ["GAMR"]);
  }
  assert.equal(k.friendlyName("KD4066-0001"), "KD4066-0001");
});

test("supportedNames(): the table's 91 names, one listed twice", () => {
  const names = k.supportedNames();
  assert.equal(names.length, 91);
  assert.equal(new Set(names).size, 90);
  for (const name of names) assert.notEqual(k.serverParamByFriendlyName(name), null, name);
});

test("parseSysInfo: a sample text, and the defaults of an empty one", () => {
  const info = k.parseSysInfo(readFileSync(new URL("samples/server-4ch.txt", tree)));
  assert.equal(info.model, "QN5463-R2");
  assert.equal(info.location[0], "Lobby");
  assert.deepEqual(info.streamingProtocolNames, ["SG_JPEG_HTTP", "MP_MJPEG_HTTP", "3000_AV_TCP"]);
  assert.equal(info.streamingProtocol, k.StreamingProtocol.SG_JPEG_HTTP | k.StreamingProtocol.MP_MJPEG_HTTP |
    k.StreamingProtocol["3000_AV_TCP"]);
  const empty = k.parseSysInfo("");
  assert.deepEqual(empty.ptzEnabled, Array(16).fill(-1));
  assert.deepEqual([empty.capVersion, empty.capVersionParts, empty.event, empty.cameraNumber,
    empty.motionDetectionMethod, empty.model, empty.preset.length, empty.preset[15].length],
  [-1, null, -1, 1, 1, "", 16, 20]);
  assert.deepEqual(k.parseSysInfo("CapVersion=0103").capVersionParts, [1, 3]);
});

test("texts: UTF-8 in and out, undecodable bytes replaced, another encoding on request", () => {
  assert.equal(k.parseSysInfo("HostName=Café Nord").hostName, "Café Nord");
  assert.equal(k.parseSysInfo(Uint8Array.of(...Buffer.from("HostName=Caf"), 0xe9)).hostName, "Caf\ufffd");
  assert.equal(k.parseSysInfo(Uint8Array.of(...Buffer.from("HostName=Caf"), 0xe9), { encoding: "latin1" }).hostName, "Café");
  // A byte-order mark inside a field is the field's, as its other bytes are.
  const marked = Uint8Array.of(...Buffer.from("HostName="), 0xef, 0xbb, 0xbf, ...Buffer.from("x"));
  assert.equal(k.parseSysInfo(marked).hostName, "\ufeffx");
  assert.equal(k.parseSysInfo(marked, { encoding: "utf8" }).hostName, "\ufeffx");
  // ASCII texts between ones that are not keep their places.
  const mixed = "Model=QN5463-R2\nHostName=Café\nLocation0=Hall\nLocation1=über\nLocation2=Gate\nPreset2-1=Tor";
  for (const [options, hostName, over] of [[undefined, "Café", "über"], [{ encoding: "latin1" }, "CafÃ©", "Ã¼ber"]]) {
    const info = k.parseSysInfo(mixed, options);
    assert.deepEqual([info.model, info.hostName, ...info.location.slice(0, 3), info.preset[2][1]],
      ["QN5463-R2", hostName, "Hall", over, "Gate", "Tor"]);
  }
  // A value that fills its field reads at the field's whole width, never past it.
  const long = "p".repeat(40);
  const info = k.parseSysInfo(`Model=QN8163\nPreset0=${long}\nRTSPAccessName=${"a".repeat(280)}\nHostName=${"h".repeat(40)}`);
  assert.equal(info.preset[0][0], "p".repeat(32));
  assert.equal(info.rtspAccessName, "a".repeat(256));
  assert.equal(info.hostName, "h".repeat(32));
});

test("wrong arguments: TypeError for a type or a NUL, RangeError for an unknown encoding", () => {
  for (const f of [k.friendlyName, k.serverParam, k.serverParamByFriendlyName, k.parseSysInfo]) {
    for (const bad of [undefined, null, 42, {}, ["KD4066"], new Uint16Array(4), new ArrayBuffer(4), Symbol("x")]) {
      assert.throws(() => f(bad), TypeError, `${f.name}(${String(bad)})`);
    }
    assert.throws(() => f("KD4066\0-1"), { name: "TypeError", message: /NUL/ });
    assert.throws(() => f(Uint8Array.of(0x4b, 0, 0x44)), { name: "TypeError", message: /NUL/ });
    assert.throws(() => f("KD4066", "utf-8"), TypeError);
    assert.throws(() => f("KD4066", { encoding: 8 }), TypeError);
    assert.throws(() => f("KD4066", { encoding: "no-such-encoding" }), RangeError);
  }
  assert.throws(() => k.supportedNames(null), TypeError);
});

test("long texts: the input buffer and the memory grow, and answers stay right after", () => {
  const line = "Location3=Gate\n";
  const big = "Model=QN5463-R2\n" + "X=y\n".repeat(1 << 20) + line; // 4 MiB
  assert.equal(k.parseSysInfo(big).location[3], "Gate");
  const multibyte = "HostName=" + "é".repeat(16) + "\n" + "Z=ü\n".repeat(1 << 18);
  assert.equal(k.parseSysInfo(multibyte).hostName, "é".repeat(16));
  assert.equal(k.friendlyName("KD5063-1K0001XY"), "QN81630001X");
  assert.equal(k.parseSysInfo("Model=QN8163\nLocation=Hall").location[0], "Hall");
});

test("a lone surrogate is refused as a NUL is: UTF-8 has no form for it", () => {
  const pad = "x".repeat(70); // past the short way of identification strings
  for (const f of [k.friendlyName, k.serverParam, k.serverParamByFriendlyName, k.parseSysInfo]) {
    for (const bad of ["KD4066-\ud800", "\udc00KD4066", "KD\ude00\ud83dX", `Model=${pad}\ud83d`, `${pad}\udfff=1`]) {
      assert.throws(() => f(bad), { name: "TypeError", message: /lone surrogate/ }, `${f.name}(${JSON.stringify(bad)})`);
    }
  }
  // Pairs are characters as any other: U+1F600 is four bytes of UTF-8.
  assert.equal(k.parseSysInfo("HostName=cam \ud83d\ude00").hostName, "cam \u{1f600}");
  assert.equal(k.parseSysInfo(`X=${"ü".repeat(40)}\nHostName=\u{1f600}${"é".repeat(14)}`).hostName, `\u{1f600}${"é".repeat(14)}`);
  // An answer that had been given for the replacement character is not.
  assert.equal(k.friendlyName("KD5063-1K0001X\ufffd"), k.friendlyName(Buffer.from("KD5063-1K0001X\ufffd")));
});

test("a text too large for the module's memory: a RangeError naming the text's size; the module goes on", () => {
  // Zero-filled and never touched: the memory is refused before any byte is read.
  assert.throws(() => k.parseSysInfo(new Uint8Array(2 ** 31 + 5)),
    { name: "RangeError", message: "kestrova: out of memory for a text of 2147483653 bytes" });
  assert.equal(k.friendlyName("KD5063-1K0001XY"), "QN81630001X");
  assert.equal(k.parseSysInfo("Model=QN8163\nLocation=Hall").location[0], "Hall");
});
