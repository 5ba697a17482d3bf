// SPDX-License-Identifier: MIT
// kestrova for Node.js: reads kestrova.wasm from beside this file (no
// network), compiles it and starts it before any importer runs, so the
// API is ready once `import` has resolved.
import { readFile } from "node:fs/promises";
import { fileURLToPath } from "node:url";
import start from "./kestrova.js";

const wasm = new URL("./kestrova.wasm", import.meta.url);
await start(await readFile(wasm), fileURLToPath(wasm));

export * from "./kestrova.js";
