// SPDX-License-Identifier: MIT
// The README's host that logs what a text lost (examples/lost.js), run as
// a host runs it, against the package under test: line 2 of a text is an
// unknown key with the suggestion CapVersion, and a file that begins with
// a UTF-8 byte-order mark has no Model line because of it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { packageFolder } from "./records.js";

const example = fileURLToPath(new URL("../examples/lost.js", import.meta.url));

test("examples/lost.js: a misspelt key and a byte-order mark, as the README shows them", () => {
  const host = mkdtempSync(path.join(tmpdir(), "kestrova-lost-"));
  try {
    mkdirSync(path.join(host, "node_modules"));
    symlinkSync(packageFolder(), path.join(host, "node_modules", "kestrova"), "dir");
    copyFileSync(example, path.join(host, "lost.js"));
    writeFileSync(path.join(host, "misspelt.txt"), "Model=KD4066-0001\nCapVerison=2.0\n");
    writeFileSync(path.join(host, "marked.txt"), "\ufeffModel=KD4066-0001\n"); // as UTF-8: EF BB BF first
    const run = spawnSync(process.execPath, ["lost.js", "misspelt.txt", "marked.txt"], { cwd: host, encoding: "utf8" });
    assert.equal(run.stderr, "");
    assert.equal(run.status, 0);
    const readme = readFileSync(new URL("../README.md", import.meta.url), "utf8");
    // The README shows the host and what it prints, as it is.
    assert.ok(readme.includes(readFileSync(example, "utf8").split("\n").slice(6).join("\n").trim()),
      "the README holds examples/lost.js");
    assert.ok(readme.includes(run.stdout.trim()), `the README holds what it prints:\n${run.stdout}`);
    const lines = run.stdout.trim().split("\n");
    assert.match(lines[0], /^misspelt\.txt: line 2: ignored \(unknown-key, did you mean CapVersion\): /);
    assert.match(lines[1], /^misspelt\.txt: Model "KD4066-0001"; lines taken 1 \(altered 0\), skipped 0, refused 0, ignored 1$/);
    assert.match(lines[2], /^marked\.txt: byte-order-mark: .*so its Model line is not read/);
    assert.match(lines[3], /^marked\.txt: no-model-line: /);
    assert.match(lines[4], /^marked\.txt: line 1: skipped \(byte-order-mark\): /);
    assert.match(lines[5], /^marked\.txt: Model ""; lines taken 0 \(altered 0\), skipped 1, refused 0, ignored 0$/);
    assert.equal(lines.length, 6);
  } finally {
    rmSync(host, { recursive: true, force: true });
  }
});
