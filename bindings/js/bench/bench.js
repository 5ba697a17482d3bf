// SPDX-License-Identifier: MIT
// The package's speed against the native library's, on one machine in one
// run: parseSysInfo of the 16-channel text (bench/data/server_16ch.txt),
// and the lookups friendlyName and serverParam over four identification
// strings (the first row, a long prefix, the last row, an unsupported
// device), each the fastest of 9 rounds, results built in full. The native
// figures come from native_bench, run on the same inputs. The bare calls
// of the package's kestrova.wasm, with the inputs written once and nothing
// read back, show what the WebAssembly costs apart from the objects.
//
//   node bindings/js/bench/bench.js NATIVE_BENCH [SCALE]
// A figure, never a test: no time is judged.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import path from "node:path";
import { loadPackage } from "../tests/records.js";

const [nativeBench, scale = "1"] = process.argv.slice(2);
const k = await loadPackage();
const textFile = fileURLToPath(new URL("../../../bench/data/server_16ch.txt", import.meta.url));
const text = readFileSync(textFile);
const ids = ["QN5463-ABCDEFGHIJ", "KD5063-1T-MOVA", "KD4107-ABCDEFGHIJ", "XX0000-UNKNOWN"];
// 4,096 identification strings of one family, each with a mapped name of
// its own: more names than the package keeps, so most calls make one.
const fresh = Array.from({ length: 4096 }, (_, i) => `QN5463-${i.toString(16).toUpperCase().padStart(4, "0")}-Z`);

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
const js = {
  parseSysInfo: fastest(20000 * scale, (n) => { for (let i = 0; i < n; i++) sink += k.parseSysInfo(text).cameraNumber; }),
  friendlyName: fastest(2000000 * scale, (n) => {
    for (let i = 0; i < n; i++) sink += k.friendlyName(ids[i & 3]) === null ? 1 : 0;
  }),
  serverParam: fastest(500000 * scale, (n) => {
    for (let i = 0; i < n; i++) sink += k.serverParam(ids[i & 3]) === null ? 1 : 0;
  }),
  serverParamFresh: fastest(500000 * scale, (n) => {
    for (let i = 0; i < n; i++) sink += k.serverParam(fresh[i & 4095]) === null ? 1 : 0;
  }),
};
const folder = process.env.KESTROVA_JS_PACKAGE ?? fileURLToPath(new URL("../../../out/js/package", import.meta.url));
const { exports: w } = await WebAssembly.instantiate(
  await WebAssembly.compile(readFileSync(path.join(folder, "kestrova.wasm"))),
  { env: { emscripten_notify_memory_growth() {} } });
w._initialize?.();
const at = w.malloc(text.length + 1), rec = w.malloc(11208), idsAt = ids.map((id) => w.malloc(id.length + 1));
const freshAt = fresh.map((id) => w.malloc(id.length + 1));
const heap = new Uint8Array(w.memory.buffer);
heap.set(text, at);
heap[at + text.length] = 0;
ids.forEach((id, i) => { heap.set(new TextEncoder().encode(id), idsAt[i]); heap[idsAt[i] + id.length] = 0; });
fresh.forEach((id, i) => { heap.set(new TextEncoder().encode(id), freshAt[i]); heap[freshAt[i] + id.length] = 0; });
const bare = {
  parseSysInfo: fastest(20000 * scale, (n) => { for (let i = 0; i < n; i++) sink += w.Kestrova_ParseSysInfo(at, rec); }),
  friendlyName: fastest(2000000 * scale, (n) => {
    for (let i = 0; i < n; i++) sink += w.Kestrova_GetMappingFriendlyName(idsAt[i & 3], rec);
  }),
  serverParam: fastest(2000000 * scale, (n) => {
    for (let i = 0; i < n; i++) sink += w.Kestrova_GetParamForServer(idsAt[i & 3], rec);
  }),
  serverParamFresh: fastest(2000000 * scale, (n) => {
    for (let i = 0; i < n; i++) sink += w.Kestrova_GetParamForServer(freshAt[i & 4095], rec);
  }),
};
const native = Object.fromEntries(execFileSync(nativeBench, [textFile, String(scale)], { encoding: "utf8" })
  .trim().split("\n").map((line) => line.split(" ")).map(([name, ns]) => [name, Number(ns)]));
const targets = { parseSysInfo: 3, friendlyName: 5, serverParam: 5, serverParamFresh: 5 };
const labels = { serverParamFresh: "`serverParam`, 4,096 names" };
console.log(`Node.js ${process.versions.node}, V8 ${process.versions.v8}${sink < 0 ? "" : ""}`);
console.log("| Call | Node.js | Native | Ratio | Target | Met | Bare wasm call | Its ratio |\n|---|---:|---:|---:|---:|---|---:|---:|");
for (const name of Object.keys(js)) {
  const ratio = js[name] / native[name];
  console.log(`| ${labels[name] ?? `\`${name}\``} | ${js[name].toFixed(1)} ns | ${native[name].toFixed(1)} ns | ${ratio.toFixed(2)} | <= ${targets[name]} | ${ratio <= targets[name] ? "yes" : "no"} | ${bare[name].toFixed(1)} ns | ${(bare[name] / native[name]).toFixed(2)} |`);
}
