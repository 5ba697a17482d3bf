// SPDX-License-Identifier: MIT
// The tool's side of the page: a worker of its own, so that a large text
// never holds the page. It follows the emscripten module (createKestrovaTool)
// in one script, which the page starts from kestrovaToolSource. Each
// message runs the tool once for each of its commands, on one file written
// once: {id, runs: [args...], file?: {name, bytes} or {name, size},
// outputAtMost?} gives {id, results: [{status, stdout, stderr}...]}, the two
// streams as the tool wrote their bytes, or {id, error} when the tool could
// not run. A standard output longer than outputAtMost bytes comes back as
// its length alone ({status, stdoutLength, stderr}).
"use strict";

let tool = null;

// Standard output and standard error go to files of the in-memory file
// system for the length of the call, so their bytes come back as written.
function runTool(args, outputAtMost) {
  const FS = tool.FS;
  FS.close(FS.getStream(1));
  FS.close(FS.getStream(2));
  FS.open("/run/stdout", "w"); // takes descriptor 1
  FS.open("/run/stderr", "w"); // and 2
  const status = tool.callMain(args);
  const r = { status: status, stderr: FS.readFile("/run/stderr") };
  const length = FS.stat("/run/stdout").size;
  if (outputAtMost !== undefined && length > outputAtMost) {
    r.stdoutLength = length;
  } else {
    r.stdout = FS.readFile("/run/stdout");
  }
  // The output's bytes are the page's now; the file system keeps none.
  FS.truncate("/run/stdout", 0);
  FS.truncate("/run/stderr", 0);
  return r;
}

// A file that the page did not read, since it is larger than the tool
// reads, stands in the file system as a file of its size that holds no
// bytes: the tool refuses a file by its size before it reads any of it.
function writeFile(file) {
  const FS = tool.FS;
  if (file.bytes) {
    FS.writeFile(file.name, file.bytes);
    return;
  }
  FS.writeFile(file.name, new Uint8Array(0));
  FS.lookupPath(file.name).node.usedBytes = file.size;
}

function answer(m) {
  const FS = tool.FS;
  if (m.file) writeFile(m.file);
  try {
    return m.runs.map((args) => runTool(args, m.outputAtMost));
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
  let results;
  try {
    results = answer(m);
  } catch (error) {
    self.postMessage({ id: m.id, error: String(error) });
    return;
  }
  const buffers = [];
  for (const r of results) {
    if (r.stdout) buffers.push(r.stdout.buffer);
    buffers.push(r.stderr.buffer);
  }
  self.postMessage({ id: m.id, results: results }, buffers);
};
