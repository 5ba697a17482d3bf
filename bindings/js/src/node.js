// SPDX-License-Identifier: MIT
// kestrova for Node.js: reads kestrova.wasm from beside this file (no
// network), compiles it and starts it before any importer runs, so the
// API is ready once `import` has resolved.
import { readFile } from "node:fs/promises";
import { start } from "./kestrova.js";

await start(await WebAssembly.compile(await readFile(new URL("./kestrova.wasm", import.meta.url))));

export {
  version,
  friendlyName,
  serverParam,
  serverParamByFriendlyName,
  supportedNames,
  parseSysInfo,
  VideoCodec,
  AudioCodec,
  StreamingProtocol,
} from "./kestrova.js";
