// SPDX-License-Identifier: MIT
// kestrova for require(): the package is an ES module that starts its
// WebAssembly with a top-level await before its functions can answer, and
// require() cannot wait for that. This entry says so, and how to load it.
"use strict";
throw Object.assign(new Error(
  'kestrova: the package is an ES module, ready only after a top-level await, which require() ' +
  'cannot wait for. Load it with `const kestrova = await import("kestrova")` (in CommonJS, ' +
  'inside an async function) or `import { serverParam } from "kestrova"` in an ES module.'),
{ code: "ERR_REQUIRE_ASYNC_MODULE" });
