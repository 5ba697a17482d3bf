// SPDX-License-Identifier: MIT
// The explanations against the tool's: generated texts (CR LF, a
// byte-order mark, NUL bytes, double-byte and UTF-8 bytes, every outcome
// and the altered values) and identification strings (near misses, letter
// case, long codes) give, through the package, the document that
// `kestrova parse --json --explain -` and `kestrova map --json --explain -`
// print, without "input" and with "schema_version" first. The module's
// own call gives it byte for byte; the typed members are the document's,
// the texts they quote decoded as the record's are, and the record is
// parseSysInfo's for the same text.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import path from "node:path";
import { loadPackage, packageFolder } from "./records.js";

const k = await loadPackage();
const tool = process.env.KESTROVA_TOOL;

// A small generator of its own, seeded, so that a failure can be run again.
function random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 2 ** 32;
  };
}
const pick = (rng, list) => list[Math.floor(rng() * list.length)];
const bytes = (s) => Buffer.from(s, "latin1");

// Lines of every kind: each outcome and the reasons the parser gives
// most, with UTF-8 and Shift_JIS bytes in values and keys.
const MODELS = ["Model=QN5463-R2", "Model = QN5063-4K-R2", "Model=KD4066-0001", "Model=QN8163", "Model=ZZ9999",
  "Model=QN5063-4K", "Model=KD8101-TRIQ", "Model="];
const LINES = ["HostName=gate-east", "HostName=Caf\xc3\xa9 Nord", "HostName=\x82\xa0\x83\x4a", "Hostname=x",
  "HostName=" + "h".repeat(40), "CapVerison=2.0", "CapVersion=2.0", "CapVersion=abc", "CapVersion=0103",
  "Location0=Lobby", "Location=Hall", "Location9=Yard", "LocationF=\xe6\x9d\xb1", "Location3=", "Preset0-3=Door",
  "Preset3=Gate", "PresetF-9=" + "p".repeat(40), "PTZEnabled0=1", "PTZEnabled2=yes", "RTSPPort=8554",
  "RTSPPort=99999999999", "RTSPPort=-5", "CameraNumber=4", "UartNumber=x", "DINumber=4", "DONumber=2",
  "Event=1", "VideoCodec=JPEG,H263", "VideoCodec=JPG", "VideoCodec=JPEG;H263", "VideoCodec=", "AudioCodec=G722,MPEG4",
  "AudioCodec=GAMR", "StreamingProtocol=SG_JPEG_HTTP,3000_AV_TCP", "StreamingProtocol=RTSP_RTP_UPD",
  "MotionDetectionMethod=2", "RTSPAccessName=live.sdp?stream=a", "RTSPAccessName=" + "a".repeat(300),
  "no equals sign", "=value", "  ", "X=y", "\x82\xa0=1", "Locat\xe9on1=x", "CAPVERSION=1.0"];

function generatedText(rng) {
  const lines = [];
  const count = 1 + Math.floor(rng() * 12);
  if (rng() < 0.8) lines.push(pick(rng, MODELS));
  for (let i = 0; i < count; i++) lines.push(pick(rng, LINES));
  if (rng() < 0.3) lines.sort(() => rng() - 0.5); // a Model line anywhere, or after the lines it governs
  const end = rng() < 0.4 ? "\r\n" : "\n";
  let text = lines.join(end) + (rng() < 0.5 ? end : "");
  if (rng() < 0.15) text = "\xef\xbb\xbf" + text;
  if (rng() < 0.15) {
    const at = Math.floor(rng() * text.length);
    text = text.slice(0, at) + "\0" + text.slice(at) + (rng() < 0.5 ? "\0" : "");
  }
  return bytes(text);
}

// Friendly names with serials, in other letter cases, an edit away, long
// codes too short and long enough, too short, with bytes past ASCII.
function generatedId(rng, names) {
  const name = pick(rng, names);
  const serial = String(Math.floor(rng() * 1e8)).padStart(8, "0");
  const id = `${name}-${serial}`;
  const at = Math.floor(rng() * name.length);
  switch (Math.floor(rng() * 9)) {
    case 0: return id.toLowerCase();
    case 1: return id.slice(0, at) + pick(rng, ["O", "0", "X", "-"]) + id.slice(at + 1);
    case 2: return id.slice(0, at) + id.slice(at + 1);
    case 3: return pick(rng, ["QN5063-4K", "KD5063-1K", "KD5063-1T"]) + serial.slice(0, Math.floor(rng() * 8));
    case 4: return id.slice(0, Math.floor(rng() * 12));
    case 5: return bytes(`${id.slice(0, at)}\xe9${id.slice(at)}`);
    case 6: return name.slice(0, 6) + "-" + serial;
    default: return id;
  }
}

// What the tool prints, as the library's document: "input" left out,
// "schema_version" first.
function asDocument(line) {
  const m = /^\{"input": "(?:[^"\\]|\\.)*", /.exec(line);
  assert.ok(m, line.slice(0, 80));
  const rest = line.slice(m[0].length);
  return `{${rest.startsWith('"schema_version": ') ? "" : '"schema_version": 1, '}${rest}`;
}
function toolOutput(args, input) {
  const run = spawnSync(tool, args, { input, maxBuffer: 1 << 26 });
  assert.ok(run.status === 0 || run.status === 1, `${tool} ${args.join(" ")}: ${run.stderr}`);
  return run.stdout.toString("latin1").split("\n").filter((line) => line !== "").map(asDocument);
}

// The package's kestrova.wasm, called bare: the library's text itself.
const bare = (await WebAssembly.instantiate(readFileSync(path.join(packageFolder(), "kestrova.wasm")),
  { env: { emscripten_notify_memory_growth() {} }, wasi_snapshot_preview1: { proc_exit() { throw new Error("exit"); } } })).instance.exports;
bare._initialize?.();
const out = bare.malloc(8);
function bareDocument(call, text) {
  const at = bare.malloc(text.length + 1);
  new Uint8Array(bare.memory.buffer).set([...text, 0], at);
  const status = call === "id" ? bare.KestrovaExplain_Id(at, out, out + 4)
    : bare.KestrovaExplain_SysInfo(at, text.length, out, out + 4);
  assert.equal(status, 0);
  const [json, length] = new Uint32Array(bare.memory.buffer, out, 2);
  const result = Buffer.from(new Uint8Array(bare.memory.buffer, json, length)).toString("latin1");
  assert.equal(new Uint8Array(bare.memory.buffer)[json + length], 0, "the document ends with a NUL");
  bare.KestrovaExplain_Free(json);
  bare.free(at);
  return result;
}

const utf8Keeping = new TextDecoder("utf-8", { ignoreBOM: true });
const asUtf8 = (s) => (s === null ? null : utf8Keeping.decode(bytes(s)));
const asLatin1 = (s) => s; // Node.js reads latin1 as one character a byte
const sjisKeeping = new TextDecoder("shift_jis", { ignoreBOM: true });
const asShiftJis = (s) => (s === null ? null : sjisKeeping.decode(bytes(s)));

test("the tool to compare with is at hand", () => {
  assert.ok(tool, "KESTROVA_TOOL must name the kestrova tool (`kestrova parse --json --explain -`)");
});

test("texts: the document is the tool's, the typed members and the record are the package's own", { skip: !tool }, () => {
  const rng = random(31);
  const outcomes = new Set();
  const reasons = new Set();
  const warnings = new Set();
  for (let n = 0; n < 300; n++) {
    const text = generatedText(rng);
    const [expected] = toolOutput(["parse", "--json", "--explain", "-"], text);
    const label = JSON.stringify(text.toString("latin1"));
    assert.equal(bareDocument("text", text), expected, label);
    const document = JSON.parse(expected);
    const cut = text.indexOf(0) === -1 ? text : text.subarray(0, text.indexOf(0));
    for (const [options, decode] of [[undefined, asUtf8], [{ encoding: "latin1" }, asLatin1],
      [{ encoding: "shift_jis" }, asShiftJis]]) {
      const e = k.explainSysInfo(text, options);
      assert.deepEqual(e.toJSON(), document, label);
      assert.equal(JSON.stringify(e), JSON.stringify(document), label);
      assert.equal(e.schemaVersion, 1);
      assert.deepEqual(e.lineCounts, document.line_counts);
      assert.deepEqual(e.warnings, document.warnings);
      assert.deepEqual(e.lines, document.lines.map((line) => ({ ...line, key: decode(line.key), text: decode(line.text),
        ...(line.suggestion === undefined ? {} : { suggestion: decode(line.suggestion) }) })), label);
      assert.deepEqual(e.record, k.parseSysInfo(cut, options), label);
    }
    // A string is its UTF-8 bytes; a text that is not UTF-8 has no string form.
    const string = utf8Keeping.decode(text);
    if (Buffer.from(string).equals(text)) assert.deepEqual(k.explainSysInfo(string).toJSON(), document, label);
    for (const line of document.lines) {
      outcomes.add(line.outcome);
      reasons.add(line.reason);
    }
    for (const w of document.warnings) warnings.add(w.code);
  }
  // The generator reaches what it is meant to.
  assert.deepEqual([...outcomes].sort(), ["ignored", "refused", "skipped", "taken"]);
  for (const code of ["byte-order-mark", "nul-byte", "no-model-line"]) assert.ok(warnings.has(code), code);
  for (const reason of ["unknown-key", "key-case", "number-clamped", "text-cut", "no-known-name", "byte-order-mark"]) {
    assert.ok(reasons.has(reason), `${reason} in ${[...reasons]}`);
  }
});

test("identification strings: the document is the tool's, the typed members its own", { skip: !tool }, () => {
  const rng = random(32);
  const names = k.supportedNames();
  // The tool reads the ids as lines of its standard input, where an empty
  // line is none; the empty id is its operand.
  const ids = [...Array.from({ length: 400 }, () => generatedId(rng, names)), "XX0000-UNKNOWN", "KD5063-1T-MOVA"]
    .map((id) => (typeof id === "string" ? Buffer.from(id) : id)).filter((id) => id.length !== 0);
  const expected = toolOutput(["map", "--json", "--explain", "-"], Buffer.concat(ids.flatMap((id) => [id, bytes("\n")])));
  assert.equal(expected.length, ids.length);
  ids.push(Buffer.alloc(0));
  expected.push(...toolOutput(["map", "--json", "--explain", ""]));
  const reasons = new Set();
  ids.forEach((id, i) => {
    const label = JSON.stringify(id.toString("latin1"));
    assert.equal(bareDocument("id", id), expected[i], label);
    const document = JSON.parse(expected[i]);
    reasons.add(document.reason);
    for (const [options, decode] of [[undefined, asUtf8], [{ encoding: "latin1" }, asLatin1]]) {
      const e = k.explainId(id, options);
      assert.deepEqual(e.toJSON(), document, label);
      assert.equal(JSON.stringify(e), JSON.stringify(document), label);
      assert.deepEqual({ ...e }, {
        schemaVersion: 1, supported: document.supported,
        friendlyName: document.supported ? decode(document.FriendlyName) : null,
        reason: document.reason, family: document.family,
        suggestion: document.suggestion == null ? null : decode(document.suggestion),
        longCode: document.long_code ? { code: document.long_code.code, standsFor: document.long_code.stands_for } : null,
        explanation: document.explanation,
      }, label);
      assert.equal(e.friendlyName, k.friendlyName(id, options), label);
    }
  });
  for (const reason of ["friendly-name", "long-code", "letter-case", "no-friendly-name", "too-short", "long-code-too-short"]) {
    assert.ok(reasons.has(reason), `${reason} in ${[...reasons]}`);
  }
});

test("explanations: arguments refused as the parse's, NUL bytes in a text taken, every answer a fresh object", () => {
  for (const f of [k.explainSysInfo, k.explainId]) {
    for (const bad of [undefined, null, 42, {}, new Uint16Array(4), new ArrayBuffer(4)]) {
      assert.throws(() => f(bad), TypeError, `${f.name}(${String(bad)})`);
    }
    assert.throws(() => f("Model=QN5463-\ud800"), { name: "TypeError", message: /lone surrogate/ });
    assert.throws(() => f("Model=QN5463", { encoding: 8 }), TypeError);
    assert.throws(() => f("Model=QN5463", { encoding: "no-such-encoding" }), RangeError);
  }
  // An identification string is read up to a NUL, so one inside is refused.
  assert.throws(() => k.explainId("KD4066\0-1"), { name: "TypeError", message: /NUL/ });
  const cut = k.explainSysInfo("Model=QN5463-R2\n\0Location0=Hall\n");
  assert.deepEqual(cut.warnings.map((w) => w.code), ["nul-byte"]);
  assert.equal(cut.record.location[0], "");
  assert.equal(cut.record.model, "QN5463-R2");
  const e = k.explainSysInfo("Model=QN5463-R2\nHostname=x\n");
  e.toJSON().lines.length = 0;
  e.lines[1].suggestion = "changed";
  assert.equal(e.toJSON().lines[1].suggestion, "HostName");
  assert.notEqual(k.explainSysInfo("Model=QN5463-R2\nHostname=x\n").lines, e.lines);
  // A text whose explanation took more than a 64 KB stack, which ran over
  // the module's data: the module's answers after it stay right.
  const deep = ["RTSPAccessName=" + "a".repeat(300), "RTSPAccessName=live.sdp?stream=a", "CapVersion=abc",
    "VideoCodec=JPEG;H263", "AudioCodec=G722,MPEG4"].join("\n");
  assert.deepEqual(k.explainSysInfo(deep).lines.map((line) => line.reason),
    ["line-too-long", "stored", "not-a-version", "flag-separator", "unknown-names"]);
  assert.equal(k.explainSysInfo("Model=QN5463-R2\nHostname=x\n").lines[1].suggestion, "HostName");
  // A large text, past the memory the module keeps, and the module goes on.
  const big = k.explainSysInfo("Model=QN5463-R2\n" + "X=y\n".repeat(1 << 15) + "Location3=Gate\n");
  assert.equal(big.record.location[3], "Gate");
  assert.equal(big.lineCounts.ignored, 1 << 15);
  assert.equal(k.explainId("KD5063-1K0001XY").friendlyName, "QN81630001X");
});
