// SPDX-License-Identifier: MIT
// The package against the native library: 3,000 generated identification
// strings and 500 generated texts (the Python binding's differential
// generator, native_records.py) give the same records from the WebAssembly
// build as from the C library, field by field. Texts are compared byte for
// byte, read back as Latin-1 (one character a byte, in Node.js), and again
// as UTF-8, the package's default.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import { bytesOf, field, loadPackage, serverParamOf, sysInfoOf } from "./records.js";

const kestrova = await loadPackage();
const library = process.env.KESTROVA_LIBRARY;
const native = library === undefined ? null : JSON.parse(execFileSync("/usr/bin/python3",
  [fileURLToPath(new URL("./native_records.py", import.meta.url)), "3000", "500"],
  { maxBuffer: 1 << 28, encoding: "utf8" }));

const latin1 = { encoding: "latin1" };
const utf8 = new TextDecoder();
const fatal = new TextDecoder("utf-8", { fatal: true, ignoreBOM: true });
// The string whose UTF-8 form the bytes are, or null when they are none
// or hold a NUL.
const strictUtf8 = (bytes) => {
  if (bytes.includes(0)) return null;
  try {
    return fatal.decode(bytes);
  } catch {
    return null;
  }
};
// A record's texts as UTF-8 would read them from the same bytes.
const asUtf8 = (value) => typeof value === "string"
  ? utf8.decode(Uint8Array.from(value, (c) => c.charCodeAt(0)))
  : Array.isArray(value) ? value.map(asUtf8) : value;
const utf8Record = (record) => record && Object.fromEntries(
  Object.entries(record).map(([k, v]) => [k, k.endsWith("Names") || k === "capVersionParts" ? v : asUtf8(v)]));

test("the native records are at hand", () => {
  assert.ok(native, "KESTROVA_LIBRARY must name the native library (libkestrova.so.4) to compare with");
  assert.equal(native.ids.length, 3000);
  assert.equal(native.texts.length, 500);
});

test("identification strings: friendlyName, serverParam, serverParamByFriendlyName", { skip: !native }, () => {
  const outcomes = { found: 0, notFound: 0, strings: 0 };
  for (const { id, name, param, byName } of native.ids) {
    const device = bytesOf(id);
    const expectedName = name === null ? null : field(bytesOf(name), 0, 12);
    assert.equal(kestrova.friendlyName(device, latin1), expectedName, id);
    assert.equal(kestrova.friendlyName(device), expectedName === null ? null : asUtf8(expectedName), id);
    outcomes[name === null ? "notFound" : "found"]++;
    for (const [call, hex] of [[kestrova.serverParam, param], [kestrova.serverParamByFriendlyName, byName]]) {
      const expected = hex === null ? null : serverParamOf(bytesOf(hex));
      assert.deepEqual(call(device, latin1), expected, `${call.name} ${id}`);
      assert.deepEqual(call(device), utf8Record(expected), `${call.name} ${id} as UTF-8`);
    }
    // Asked again, the answer is made from the one kept for its family.
    assert.deepEqual(kestrova.serverParam(device), utf8Record(param === null ? null : serverParamOf(bytesOf(param))),
      `serverParam ${id} asked again`);
    // As a string, where its bytes are one (UTF-8): the name is cut from
    // the string where the bytes are its first 11 characters.
    const text = strictUtf8(device);
    if (text !== null) {
      assert.equal(kestrova.friendlyName(text), expectedName === null ? null : asUtf8(expectedName), `${id} as a string`);
      assert.equal(kestrova.friendlyName(text, latin1), expectedName, `${id} as a string, read as Latin-1`);
      assert.deepEqual(kestrova.serverParam(text), utf8Record(param === null ? null : serverParamOf(bytesOf(param))),
        `serverParam ${id} as a string`);
      outcomes.strings++;
    }
  }
  // The generator reaches both outcomes often enough to mean something.
  assert.ok(Math.min(outcomes.found, outcomes.notFound, outcomes.strings) > 500, JSON.stringify(outcomes));
});

test("system-information texts: parseSysInfo", { skip: !native }, () => {
  for (const { text, info } of native.texts) {
    const bytes = bytesOf(text);
    const expected = sysInfoOf(bytesOf(info));
    assert.deepEqual(kestrova.parseSysInfo(bytes, latin1), expected, text);
    assert.deepEqual(kestrova.parseSysInfo(bytes), utf8Record(expected), `${text} as UTF-8`);
  }
});
