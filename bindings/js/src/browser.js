// SPDX-License-Identifier: MIT
// kestrova for browsers and bundlers: fetches kestrova.wasm from beside
// this file, compiles it and starts it before any importer runs, so the
// API is ready once `import` has resolved. A bundler that follows
// `new URL("...", import.meta.url)` copies the file with the bundle.
import start from "./kestrova.js";

const wasm = new URL("./kestrova.wasm", import.meta.url);
const response = await fetch(wasm);
if (!response.ok) throw new Error(`kestrova: ${wasm} could not be fetched: ${response.status}`);
await start(await response.arrayBuffer(), wasm.href);

export * from "./kestrova.js";
