// SPDX-License-Identifier: MIT
// The tool's side of the page: a worker of its own, so that a large text
// never holds the page. It follows the emscripten module (createKestrovaTool)
// in one script, which the page starts from kestrovaToolSource. Each
// message runs the tool once: {id, args, file?: {name, bytes}} gives
// {id, status, stdout, stderr}, the two streams as the tool wrote their
// bytes, or {id, error} when the tool could not run.
"use strict";

let tool = null;

// Standard output and standard error go to files of the in-memory file
// system for the length of the call, so their bytes come back as written.
function runTool(args) {
  const FS = tool.FS;
  FS.close(FS.getStream(1));
  FS.close(FS.getStream(2));
  FS.open("/run/stdout", "w"); // takes descriptor 1
  FS.open("/run/stderr", "w"); // and 2
  const status = tool.callMain(args);
  return { status: status, stdout: FS.readFile("/run/stdout"), stderr: FS.readFile("/run/stderr") };
}

function answer(m) {
  const FS = tool.FS;
  if (m.file) FS.writeFile(m.file.name, m.file.bytes);
  try {
    return runTool(m.args);
  } finally {
    if (m.file) FS.unlink(m.file.name);
  }
}

self.onmessage = (event) => {
  const m = event.data;
  if (m.wasm) {
    createKestrovaTool({ wasmBinary: m.wasm, noInitialRun: true, print: () => {}, printErr: () => {} }).then(
      (module) => {
        tool = module;
        tool.FS.mkdir("/texts");
        tool.FS.mkdir("/run");
        tool.FS.chdir("/texts");
        self.postMessage({ ready: true });
      },
      (error) => self.postMessage({ ready: false, error: String(error) }));
    return;
  }
  let r;
  try {
    r = answer(m);
  } catch (error) {
    self.postMessage({ id: m.id, error: String(error) });
    return;
  }
  r.id = m.id;
  self.postMessage(r, [r.stdout.buffer, r.stderr.buffer]);
};
