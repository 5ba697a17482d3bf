// SPDX-License-Identifier: MIT
// The package as Node.js loads it: require() told how to load it instead,
// a kestrova.wasm that is not the package's own named as such, and the
// memory of a large text given back.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { cpSync, mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { packageFolder } from "./records.js";

const folder = packageFolder();

// A folder whose node_modules/kestrova is the package under test, where
// node runs `code` (CommonJS with -e, or an ES module); its outcome.
function inHost(code, { module = false, pkg = folder, flags = [] } = {}) {
  const host = mkdtempSync(path.join(tmpdir(), "kestrova-host-"));
  try {
    mkdirSync(path.join(host, "node_modules"));
    symlinkSync(pkg, path.join(host, "node_modules", "kestrova"), "dir");
    const args = [...flags, ...(module ? ["--input-type=module"] : []), "-e", code];
    return spawnSync(process.execPath, args, { cwd: host, encoding: "utf8" });
  } finally {
    rmSync(host, { recursive: true, force: true });
  }
}

test("require(\"kestrova\") throws a sentence that names await import(), which works from CommonJS", () => {
  const required = inHost('require("kestrova")');
  assert.notEqual(required.status, 0);
  assert.match(required.stderr, /kestrova: the package is an ES module, .* `const kestrova = await import\("kestrova"\)`/);
  const imported = inHost('import("kestrova").then((k) => console.log(k.friendlyName("KD5063-1K0001XY")))');
  assert.equal(imported.stderr, "");
  assert.equal(imported.stdout, "QN81630001X\n");
});

test("the Node.js and browser entries export the API and nothing else", () => {
  const api = JSON.stringify(["AudioCodec", "StreamingProtocol", "VideoCodec", "explainId", "explainSysInfo",
    "friendlyName", "parseSysInfo", "serverParam", "serverParamByFriendlyName", "supportedNames", "version"]);
  const node = inHost('import("kestrova").then((k) => console.log(JSON.stringify(Object.keys(k))))');
  assert.equal(node.stderr, "");
  assert.equal(node.stdout, `${api}\n`);
  // The browser's entry fetches its module; here a fetch that reads the file.
  const browser = inHost(`import { readFileSync } from "node:fs";
    import { fileURLToPath, pathToFileURL } from "node:url";
    globalThis.fetch = async (url) => ({ ok: true, arrayBuffer: async () => readFileSync(fileURLToPath(url)) });
    const k = await import(pathToFileURL(${JSON.stringify(path.join(folder, "browser.js"))}).href);
    console.log(JSON.stringify(Object.keys(k)));`, { module: true });
  assert.equal(browser.stderr, "");
  assert.equal(browser.stdout, `${api}\n`);
});

test("a kestrova.wasm that is not the package's own: an error that names the file", () => {
  const copy = mkdtempSync(path.join(tmpdir(), "kestrova-copy-"));
  try {
    cpSync(folder, copy, { recursive: true, dereference: true });
    const wasm = path.join(copy, "kestrova.wasm");
    // Not WebAssembly at all; a module of none of its functions; one that
    // imports what only a runtime of its own would give.
    const empty = [0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00];
    const importing = [...empty, 0x01, 0x04, 0x01, 0x60, 0x00, 0x00, // type 0: () -> ()
      0x02, 0x16, 0x01, 0x0d, ...Buffer.from("wasi_unstable"), 0x04, ...Buffer.from("exit"), 0x00, 0x00];
    for (const [bytes, why] of [[Buffer.from("<!DOCTYPE html>"), /is not a WebAssembly module \(/],
      [Buffer.from(empty), /is not the module of this package \(it lacks Kestrova_EnumerateSupportingMode, /],
      [Buffer.from(importing), /is not the module of this package \(it lacks .*\)/]]) {
      writeFileSync(wasm, bytes);
      const run = inHost('import("kestrova").catch((e) => { console.log(e.message); })', { pkg: copy });
      assert.match(run.stdout, new RegExp(`^kestrova: ${wasm.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")} `), run.stderr);
      assert.match(run.stdout, why);
      assert.match(run.stdout, /; install the package again\n$/);
    }
  } finally {
    rmSync(copy, { recursive: true, force: true });
  }
});

test("a large text's memory is given back once it has been read", () => {
  // 64 MiB of UTF-8 from 32 M characters; the process's resident memory
  // after the parse and a collection, against before it. The module had
  // kept 40 MiB and more, the most that any text had needed.
  const script = `
    const k = await import("kestrova");
    const rss = () => { globalThis.gc(); return process.memoryUsage().rss; };
    k.parseSysInfo("Model=QN8163\\nLocation=Hall");
    const before = rss();
    let text = "HostName=é\\n" + "Z=ü\\n".repeat(8 << 20);
    const hostName = k.parseSysInfo(text).hostName;
    text = null;
    rss();
    await new Promise((resolve) => setTimeout(resolve, 200)); // the engine frees a memory after a collection
    const after = rss();
    const p = k.serverParam("KD5063-1K0001XY");
    console.log(JSON.stringify({ grown: (after - before) >> 20, hostName, answer: p.name + " " + p.videoPath,
      small: k.parseSysInfo("Model=QN8163\\nLocation=Gate").location[0] }));`;
  const run = inHost(script, { module: true, flags: ["--expose-gc"] });
  assert.equal(run.stderr, "");
  const outcome = JSON.parse(run.stdout);
  assert.deepEqual({ ...outcome, grown: undefined },
    { grown: undefined, hostName: "é", answer: "QN81630001X /cgi-bin/video.263", small: "Gate" });
  assert.ok(outcome.grown < 24, `${outcome.grown} MiB more after the text than before it`);
});
