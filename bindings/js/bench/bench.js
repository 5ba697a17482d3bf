// SPDX-License-Identifier: MIT
// The package's speed against the native library's, on one machine in one
// run, each figure the fastest of 9 rounds with every result built in full:
//
// - parseSysInfo of three device texts of bench/data (a Buffer each): a
//   small camera's 215 bytes, a camera's 911 bytes with ten presets, and
//   the 16-channel server's 7849 bytes;
// - friendlyName and serverParam over a fleet of 4,096 different
//   identification strings (every friendly name with a serial behind it,
//   the long codes with five digits, one in a hundred unsupported), and
//   over four strings again and again (the first row, a long prefix, the
//   last row, an unsupported device);
// - the same calls with { encoding: "latin1" }, against the UTF-8 ones.
//
// The native figures come from native_bench, run on the same inputs. The
// bare calls of the package's kestrova.wasm, with the inputs written once
// and nothing read back, show what the WebAssembly costs apart from the
// strings and objects; the package's own calls into it (the parse with its
// record cleared and its texts listed; a lookup with its id written), what
// the package cannot do without before it makes a string; the smallest
// export (Kestrova_GetVersionInfo), what a call into the module costs
// alone.
//
//   node bindings/js/bench/bench.js NATIVE_BENCH [SCALE]
// A figure, never a test: no time is judged.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { fileURLToPath } from "node:url";
import path from "node:path";
import { loadPackage, packageFolder } from "../tests/records.js";

const [nativeBench, scaleText = "1"] = process.argv.slice(2);
const scale = Number(scaleText);
const k = await loadPackage();
const data = (name) => fileURLToPath(new URL(`../../../bench/data/${name}`, import.meta.url));
const textFiles = ["sysinfo-215.txt", "sysinfo-911.txt", "server_16ch.txt"].map(data);
const texts = textFiles.map((file) => readFileSync(file));
const four = ["QN5463-ABCDEFGHIJ", "KD5063-1T-MOVA", "KD4107-ABCDEFGHIJ", "XX0000-UNKNOWN"];
const names = k.supportedNames();
const codes = ["QN5063-4K", "KD5063-1K", "KD5063-1T"];
const digits = (n, width) => String(n).padStart(width, "0");
const joined = Array.from({ length: 4096 }, (_, i) => {
  const r = (i * 37) % 100;
  if (r === 0) return `XX${digits(i, 8)}-NOSUCH`;
  if (r < 10) return `${codes[r % 3]}${digits((i * 7919) % 100000, 5)}`;
  return `${names[i % names.length]}-${digits((i * 7919) % 100000000, 8)}`;
});
// As a host has them from JSON or a database: each string flat, one byte a
// character. (Strings joined in JavaScript are trees of their parts until
// first read in full, and each character read from one costs more.)
const fleet = JSON.parse(JSON.stringify(joined));
// The parse's rounds: about the same time a round on each text.
const parseCount = (bytes) => Math.max(1, Math.round(20000 * scale * (8192 / (bytes.length + 512))));
const lookupCount = Math.max(1, Math.round(500000 * scale));

// The fastest of 9 rounds of loop(count), in nanoseconds a call. Each
// measurement's loop is a function of its own, so that the call it times
// is made straight from the loop, as a host's code would make it, and not
// through a function passed in (a call that alone costs about 7 ns).
function fastest(count, loop) {
  let best = Infinity;
  for (let round = 0; round < 9; round++) {
    const t0 = process.hrtime.bigint();
    loop(count);
    const ns = Number(process.hrtime.bigint() - t0) / count;
    if (ns < best) best = ns;
  }
  return best;
}

let sink = 0;
const latin1 = { encoding: "latin1" };
const js = {};
texts.forEach((text, t) => {
  js[`parse:${path.basename(textFiles[t])}`] = fastest(parseCount(text), (n) => {
    for (let i = 0; i < n; i++) sink += k.parseSysInfo(text).cameraNumber;
  });
  js[`parseLatin1:${path.basename(textFiles[t])}`] = fastest(parseCount(text), (n) => {
    for (let i = 0; i < n; i++) sink += k.parseSysInfo(text, latin1).cameraNumber;
  });
});
js.friendlyName = fastest(lookupCount, (n) => {
  for (let i = 0; i < n; i++) sink += k.friendlyName(fleet[i & 4095]) === null ? 1 : 0;
});
js.serverParam = fastest(lookupCount, (n) => {
  for (let i = 0; i < n; i++) sink += k.serverParam(fleet[i & 4095]) === null ? 1 : 0;
});
js.friendlyNameLatin1 = fastest(lookupCount, (n) => {
  for (let i = 0; i < n; i++) sink += k.friendlyName(fleet[i & 4095], latin1) === null ? 1 : 0;
});
js.serverParamLatin1 = fastest(lookupCount, (n) => {
  for (let i = 0; i < n; i++) sink += k.serverParam(fleet[i & 4095], latin1) === null ? 1 : 0;
});
js.friendlyName4 = fastest(lookupCount, (n) => {
  for (let i = 0; i < n; i++) sink += k.friendlyName(four[i & 3]) === null ? 1 : 0;
});
js.serverParam4 = fastest(lookupCount, (n) => {
  for (let i = 0; i < n; i++) sink += k.serverParam(four[i & 3]) === null ? 1 : 0;
});
js.version = fastest(lookupCount, (n) => { for (let i = 0; i < n; i++) sink += k.version()[0]; });

// The package's kestrova.wasm, called bare.
const { exports: w } = await WebAssembly.instantiate(
  await WebAssembly.compile(readFileSync(path.join(packageFolder(), "kestrova.wasm"))),
  { env: { emscripten_notify_memory_growth() {} }, wasi_snapshot_preview1: { proc_exit() { throw new Error("exit"); } } });
w._initialize?.();
const put = (bytes) => {
  const at = w.malloc(bytes.length + 1);
  const heap = new Uint8Array(w.memory.buffer);
  heap.set(bytes, at);
  heap[at + bytes.length] = 0;
  return at;
};
const rec = w.malloc(11208);
const textsAt = texts.map(put);
const fleetAt = fleet.map((id) => put(Buffer.from(id)));
const fourAt = four.map((id) => put(Buffer.from(id)));
const bare = {};
texts.forEach((text, t) => {
  const at = textsAt[t];
  bare[`parse:${path.basename(textFiles[t])}`] = fastest(parseCount(text), (n) => {
    for (let i = 0; i < n; i++) sink += w.Kestrova_ParseSysInfo(at, rec);
  });
});
bare.friendlyName = fastest(lookupCount * 4, (n) => {
  for (let i = 0; i < n; i++) sink += w.Kestrova_GetMappingFriendlyName(fleetAt[i & 4095], rec);
});
bare.serverParam = fastest(lookupCount * 4, (n) => {
  for (let i = 0; i < n; i++) sink += w.Kestrova_GetParamForServer(fleetAt[i & 4095], rec);
});
bare.friendlyName4 = fastest(lookupCount * 4, (n) => {
  for (let i = 0; i < n; i++) sink += w.Kestrova_GetMappingFriendlyName(fourAt[i & 3], rec);
});
bare.serverParam4 = fastest(lookupCount * 4, (n) => {
  for (let i = 0; i < n; i++) sink += w.Kestrova_GetParamForServer(fourAt[i & 3], rec);
});
// The package's own calls into the module, with nothing read back: the
// parse with its record cleared and its texts listed (kestrova_js_parse),
// and the lookups with the id written first as the package writes a short
// ASCII string, four characters to a word.
const own = {};
const found = w.malloc(4 * 339);
const packedAt = w.malloc(11098 + 16);
texts.forEach((text, t) => {
  const at = textsAt[t];
  own[`parse:${path.basename(textFiles[t])}`] = fastest(parseCount(text), (n) => {
    for (let i = 0; i < n; i++) sink += w.kestrova_js_parse(at, rec, found, packedAt);
  });
});
const idAt = w.malloc(68);
const words = new Int32Array(w.memory.buffer); // the memory grows no more from here
function writeId(value) {
  let k = idAt >> 2;
  let i = 0;
  for (; i + 4 <= value.length; i += 4, k++) {
    words[k] = value.charCodeAt(i) | (value.charCodeAt(i + 1) << 8) | (value.charCodeAt(i + 2) << 16) |
      (value.charCodeAt(i + 3) << 24);
  }
  let last = 0;
  for (let shift = 0; i < value.length; i++, shift += 8) last |= value.charCodeAt(i) << shift;
  words[k] = last;
}
own.friendlyName = fastest(lookupCount, (n) => {
  for (let i = 0; i < n; i++) {
    writeId(fleet[i & 4095]);
    sink += w.Kestrova_GetMappingFriendlyName(idAt, rec);
  }
});
own.serverParam = fastest(lookupCount, (n) => {
  for (let i = 0; i < n; i++) {
    writeId(fleet[i & 4095]);
    sink += w.kestrova_js_server_param(0, idAt, rec);
  }
});
bare.version = fastest(lookupCount * 4, (n) => {
  for (let i = 0; i < n; i++) sink += w.Kestrova_GetVersionInfo(rec, rec + 1, rec + 2, rec + 3);
});

// What the package's kept family answers save: the bare lookup, then its
// twelve texts listed by the package's helper and cut from one decoding,
// as the package reads a family's answer the first time, and the answer
// object made from them.
const fields = w.malloc(48);
{
  const halves = new Uint16Array(w.memory.buffer);
  [0, 64, 104, 144, 184, 224, 264, 304, 344, 384, 424, 468].forEach((offset, i) => {
    halves[(fields >> 1) + 2 * i] = offset;
    halves[(fields >> 1) + 2 * i + 1] = i === 11 ? 12 : 40;
  });
}
const decoder = new TextDecoder("latin1");
function readAnswer() {
  const got = w.kestrova_js_record_texts(rec, fields, 12, found, packedAt);
  const halves = new Uint16Array(w.memory.buffer);
  const words = new Int32Array(w.memory.buffer);
  const whole = decoder.decode(new Uint8Array(w.memory.buffer, packedAt, got >>> 16));
  const t = ["", "", "", "", "", "", "", "", "", "", "", ""];
  for (let j = 0, from = 0; j < (got & 0xffff); j++) {
    const n = halves[(found >> 1) + 2 * j + 1];
    t[halves[(found >> 1) + 2 * j]] = whole.substring(from, from + n);
    from += n;
  }
  const r = rec >> 2;
  return { name: t[0], cameraNumber: words[r + 10], uartNumber: words[r + 11], diNumber: words[r + 12],
    doNumber: words[r + 13], videoCodec: words[r + 14], videoCodecNames: [], audioCodec: words[r + 15],
    audioCodecNames: [], videoPath: t[1], downstreamPath: t[2], upstreamPath: t[3], quadPath: t[4],
    cameraControlPath: t[5], recallPath: t[6], presetPath: t[7], getDiPath: t[8], setDoPath: t[9],
    sendDataPath: t[10], familyCode: words[r + 116], familyText: t[11],
    familyValue: [words[r + 120], words[r + 121], words[r + 122], words[r + 123]] };
}
const uncached = fastest(lookupCount, (n) => {
  for (let i = 0; i < n; i++) {
    sink += w.Kestrova_GetParamForServer(fleetAt[i & 4095], rec) === 0 ? readAnswer().cameraNumber : 0;
  }
});

const work = mkdtempSync(path.join(tmpdir(), "kestrova-bench-"));
let native;
try {
  writeFileSync(path.join(work, "ids"), fleet.join("\n") + "\n");
  native = Object.fromEntries(execFileSync(nativeBench, [path.join(work, "ids"), String(scale), ...textFiles],
    { encoding: "utf8" }).trim().split("\n").map((line) => line.split(" ")).map(([name, ns]) => [name, Number(ns)]));
} finally {
  rmSync(work, { recursive: true, force: true });
}

const ns = (x) => `${x < 100 ? x.toFixed(1) : x.toFixed(0)} ns`;
const label = {
  "parse:sysinfo-215.txt": "`parseSysInfo`, `sysinfo-215` (215 bytes)",
  "parse:sysinfo-911.txt": "`parseSysInfo`, `sysinfo-911` (911 bytes)",
  "parse:server_16ch.txt": "`parseSysInfo`, `server_16ch` (7849 bytes)",
  friendlyName: "`friendlyName`, 4,096 different ids",
  serverParam: "`serverParam`, 4,096 different ids",
  friendlyName4: "`friendlyName`, 4 ids again and again",
  serverParam4: "`serverParam`, 4 ids again and again",
  version: "`version`: a call into the module alone",
};
const targets = { friendlyName: 3, serverParam: 3 };
console.log(`Node.js ${process.versions.node}, V8 ${process.versions.v8}${sink < 0 ? "" : ""}`);
console.log("| Call | Node.js | Native | Ratio | Target | Met | Bare wasm call | Its ratio | The package's wasm call | Its ratio |\n|---|---:|---:|---:|---:|---|---:|---:|---:|---:|");
for (const name of Object.keys(label)) {
  const target = targets[name] ?? (name.startsWith("parse:") ? 3 : null);
  const ratio = js[name] / native[name];
  const ownCall = own[name] === undefined ? "| |" : `| ${ns(own[name])} | ${(own[name] / native[name]).toFixed(2)} |`;
  console.log(`| ${label[name]} | ${ns(js[name])} | ${ns(native[name])} | ${ratio.toFixed(2)} | ${target === null ? "" : `<= ${target}`} | ${target === null ? "" : ratio <= target ? "yes" : "no"} | ${ns(bare[name])} | ${(bare[name] / native[name]).toFixed(2)} ${ownCall}`);
}
console.log("\n| Call | `{ encoding: \"latin1\" }` | UTF-8 | Ratio | Target | Met |\n|---|---:|---:|---:|---:|---|");
for (const [name, utf8Name, text] of [["friendlyNameLatin1", "friendlyName", "`friendlyName`, 4,096 different ids"],
  ["serverParamLatin1", "serverParam", "`serverParam`, 4,096 different ids"],
  ...textFiles.map((file) => [`parseLatin1:${path.basename(file)}`, `parse:${path.basename(file)}`,
    `\`parseSysInfo\`, \`${path.basename(file, ".txt")}\``])]) {
  const ratio = js[name] / js[utf8Name];
  console.log(`| ${text} | ${ns(js[name])} | ${ns(js[utf8Name])} | ${ratio.toFixed(2)} | <= 2 | ${ratio <= 2 ? "yes" : "no"} |`);
}
console.log(`\n\`serverParam\` over the 4,096 ids: ${ns(js.serverParam)} with the family answers kept, ` +
  `${ns(uncached)} for the bare lookup with its texts read each time (${(uncached / js.serverParam).toFixed(2)} times).`);

// The explanation of the 16-channel text: the package's typed
// explainSysInfo (the document read and parsed, the record made, a line's
// suggestion read) against the bare export of the same kestrova.wasm
// (KestrovaExplain_SysInfo and KestrovaExplain_Free, nothing read back),
// and what lies between: the document read as a string, and parsed.
{
  const file = data("server_16ch.txt");
  const text = readFileSync(file);
  const at = put(text);
  const out = w.malloc(8);
  const count = Math.max(1, Math.round(2000 * scale));
  const explained = {};
  explained.bare = fastest(count, (n) => {
    for (let i = 0; i < n; i++) {
      sink += w.KestrovaExplain_SysInfo(at, text.length, out, out + 4);
      w.KestrovaExplain_Free(new Uint32Array(w.memory.buffer, out, 1)[0]);
    }
  });
  const documentOf = () => {
    w.KestrovaExplain_SysInfo(at, text.length, out, out + 4);
    const [json, length] = new Uint32Array(w.memory.buffer, out, 2);
    const s = new TextDecoder().decode(new Uint8Array(w.memory.buffer, json, length));
    w.KestrovaExplain_Free(json);
    return s;
  };
  const size = documentOf().length;
  explained.read = fastest(count, (n) => { for (let i = 0; i < n; i++) sink += documentOf().length; });
  explained.parsed = fastest(count, (n) => { for (let i = 0; i < n; i++) sink += JSON.parse(documentOf()).lines.length; });
  explained.typed = fastest(count, (n) => {
    for (let i = 0; i < n; i++) sink += k.explainSysInfo(text).lines[1].line;
  });
  explained.typedString = fastest(count, (n) => {
    const s = text.toString("latin1");
    for (let i = 0; i < n; i++) sink += k.explainSysInfo(s).lines[1].line;
  });
  const ratio = (x) => (x / explained.bare).toFixed(2);
  console.log(`\nThe explanation of \`server_16ch\` (${text.length} bytes; its document ${size} bytes):\n`);
  console.log("| Call | Node.js | Ratio to the bare export | Target | Met |\n|---|---:|---:|---:|---|");
  console.log(`| \`KestrovaExplain_SysInfo\`, bare (and its free) | ${ns(explained.bare)} | 1.00 | | |`);
  console.log(`| the same, the document read as a string | ${ns(explained.read)} | ${ratio(explained.read)} | | |`);
  console.log(`| the same, and \`JSON.parse\` | ${ns(explained.parsed)} | ${ratio(explained.parsed)} | | |`);
  for (const [name, label] of [["typed", "`explainSysInfo`, a Buffer"], ["typedString", "`explainSysInfo`, a string"]]) {
    const r = explained[name] / explained.bare;
    console.log(`| ${label} | ${ns(explained[name])} | ${r.toFixed(2)} | <= 3 | ${r <= 3 ? "yes" : "no"} |`);
  }
}
