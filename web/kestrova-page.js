// SPDX-License-Identifier: MIT
// The page: it runs the kestrova tool, built to WebAssembly from the same
// sources as the command-line tool, in a worker of its own
// (kestrova-worker.js), once for each command on the text it is given, and
// shows what the tool printed.
// Every word and reason code shown comes from the tool's output; the page
// only lays it out. Everything that comes from a text goes in as text
// (textContent), never as markup.
(function () {
  "use strict";

  // The tool refuses a file larger than this by its size; the page reads at
  // most one byte more of a file, so that a huge file costs no more memory
  // than that and the tool still gives its own answer.
  const kReadAtMost = 64 * 1024 * 1024 + 1;
  // Lines drawn at once; the rest come a block at a time on request.
  const kLineBlock = 500;
  // Characters of one line's text drawn; the rest is counted.
  const kLineChars = 2000;
  // A larger text is parsed without the explanation of each line, which
  // would be some seven times its size and stop the page for a second or
  // more: the record and the counts of lines by outcome are still the tool's.
  const kExplainAtMost = 4 * 1024 * 1024;

  const $ = (id) => document.getElementById(id);
  const utf8 = new TextDecoder("utf-8");
  // A device's text keeps a byte-order mark that it begins with.
  const deviceUtf8 = new TextDecoder("utf-8", { ignoreBOM: true });

  function el(tag, className, text) {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  // ---- The tool ---------------------------------------------------------

  let worker = null;
  let nextCall = 1;
  const calls = new Map();

  // Runs the tool in its worker with args, on file ({name, bytes}) when one
  // is given, written to the tool's working folder under that name; gives
  // its exit status and what it wrote. Calls are answered in turn.
  function runTool(args, file) {
    return new Promise((resolve, reject) => {
      const id = nextCall++;
      calls.set(id, { resolve: resolve, reject: reject });
      worker.postMessage({ id: id, args: args, file: file });
    });
  }

  function onToolMessage(event) {
    const m = event.data;
    const call = calls.get(m.id);
    if (!call) return;
    calls.delete(m.id);
    if (m.error !== undefined) {
      call.reject(new Error(m.error));
    } else {
      call.resolve({ status: m.status, stdout: utf8.decode(m.stdout), stderr: utf8.decode(m.stderr) });
    }
  }

  // A name for the text in the tool's file system, and so in its messages:
  // the file's own name where the tool can take it as one.
  function toolName(name, index) {
    if (name && name !== "-" && name !== "." && name !== ".." && !name.includes("/") && !name.includes("\0") && name.length <= 200) {
      return name;
    }
    return "text-" + (index + 1) + ".txt";
  }

  function runOnText(text, args) {
    return runTool(args.concat([text.toolName]), { name: text.toolName, bytes: text.bytes });
  }

  function jsonLines(s) {
    const out = [];
    for (const line of s.split("\n")) {
      if (line.trim() === "") continue;
      try {
        out.push(JSON.parse(line));
      } catch (e) {
        out.push({ unreadable: line });
      }
    }
    return out;
  }

  function messageLines(s) {
    return s.split("\n").filter((l) => l.trim() !== "");
  }

  // ---- Texts as the tool writes them in JSON ----------------------------

  // The tool's JSON strings hold a device's bytes one to a character (\u00XX
  // for a byte that is not printable ASCII). Shown as the UTF-8 that they
  // most often are; a control byte as its visible symbol.
  function shownText(s) {
    if (typeof s !== "string") return String(s);
    // eslint-disable-next-line no-control-regex
    if (!/[^\x20-\x7e]/.test(s)) return s;
    const bytes = new Uint8Array(s.length);
    for (let i = 0; i < s.length; i++) bytes[i] = s.charCodeAt(i) & 0xff;
    // eslint-disable-next-line no-control-regex
    return deviceUtf8.decode(bytes).replace(/[\x00-\x1f\x7f]/g, (c) =>
      String.fromCharCode(c === "\x7f" ? 0x2421 : 0x2400 + c.charCodeAt(0)));
  }

  // A member of the tool's JSON in words: a list joined with commas, a mask
  // as its number and its names.
  function valueText(v) {
    if (Array.isArray(v)) return v.map(valueText).join(", ");
    if (v && typeof v === "object") {
      if ("value" in v) {
        const names = Array.isArray(v.names) && v.names.length !== 0 ? " (" + valueText(v.names) + ")" : "";
        return valueText(v.value) + names;
      }
      return Object.keys(v).map((k) => k + ": " + valueText(v[k])).join("; ");
    }
    return shownText(v);
  }

  function clipped(s, n) {
    if (s.length <= n) return { text: s, rest: 0 };
    return { text: s.slice(0, n), rest: s.length - n };
  }

  // ---- Status -----------------------------------------------------------

  function setStatus(message, isError) {
    const s = $("status");
    s.textContent = message;
    s.className = isError ? "error" : "";
  }

  // ---- Several texts ----------------------------------------------------

  const texts = []; // {name, toolName, bytes, size, result, json, stderr, status, ms}
  let current = -1;

  async function explain(text) {
    const t0 = performance.now();
    text.explained = text.bytes.length <= kExplainAtMost;
    let r, objects;
    try {
      r = await runOnText(text, text.explained ? ["parse", "--explain", "--json", "--"] : ["parse", "--json", "--"]);
      text.toolMs = performance.now() - t0;
      objects = jsonLines(r.stdout);
    } catch (e) {
      // The explanation did not fit in the browser's memory.
      text.explained = false;
      try {
        r = await runOnText(text, ["parse", "--json", "--"]);
        objects = jsonLines(r.stdout);
      } catch (again) {
        r = { status: -1, stdout: "", stderr: "The tool stopped on this text: " + again.message };
        objects = [];
      }
    }
    text.ms = performance.now() - t0;
    text.status = r.status;
    text.stdout = r.stdout.trim();
    text.stderr = messageLines(r.stderr);
    text.result = objects.find((o) => o && o.line_counts !== undefined) || null;
    text.others = objects.filter((o) => o !== text.result);
  }

  async function addTexts(items) {
    const first = texts.length;
    for (const item of items) {
      const text = {
        name: item.name,
        toolName: toolName(item.name, texts.length),
        bytes: item.bytes,
        size: item.size,
      };
      await explain(text);
      texts.push(text);
    }
    drawList();
    openText(first);
  }

  function drawList() {
    const part = $("list-part");
    const body = $("text-list").tBodies[0];
    body.replaceChildren();
    part.hidden = texts.length < 2;
    texts.forEach((text, i) => {
      const tr = el("tr");
      tr.dataset.index = String(i);
      if (i === current) tr.className = "current";
      const r = text.result;
      const counts = (r && r.line_counts) || {};
      tr.append(
        el("td", "text", text.name),
        el("td", "text", r && r.Model ? shownText(r.Model.value) || "(none)" : "(not read)"),
        el("td", "", r && r.ChannelCount !== undefined ? String(r.ChannelCount) : ""),
        el("td", "", counts.skipped !== undefined ? String(counts.skipped) : ""),
        el("td", "", counts.refused !== undefined ? String(counts.refused) : ""));
      const td = el("td");
      const b = el("button", "", "Open");
      b.type = "button";
      b.setAttribute("aria-label", "Open " + text.name);
      b.addEventListener("click", () => openText(i));
      td.append(b);
      tr.append(td);
      body.append(tr);
    });
  }

  // ---- One text ---------------------------------------------------------

  let shownLines = 0;

  function openText(i) {
    current = i;
    const text = texts[i];
    for (const tr of $("text-list").tBodies[0].rows) {
      tr.className = tr.dataset.index === String(i) ? "current" : "";
    }
    $("result").hidden = false;
    $("result-title").textContent = text.name;
    $("copy-status").textContent = "";
    drawNotes(text);
    drawRecord(text.result);
    $("lines").replaceChildren();
    shownLines = 0;
    drawMoreLines();
    setStatus(text.name + (text.explained ? ": explained in " : ": parsed in ") + text.ms.toFixed(1) + " ms");
  }

  function drawNotes(text) {
    const notes = $("notes");
    notes.replaceChildren();
    const ul = el("ul");
    const r = text.result;
    // Warnings the tool put in its JSON, in whatever shape it gives them.
    const warnings = r && Array.isArray(r.warnings) ? r.warnings : [];
    for (const w of warnings) ul.append(el("li", "warning", noteText(w)));
    // Input errors, where the tool writes them as JSON objects.
    for (const o of text.others) ul.append(el("li", "error", noteText(o.error !== undefined ? o.error : o)));
    // What the tool said on standard error, unless its JSON already
    // carries it: its warnings, and its errors.
    const jsonErrors = text.others.some((o) => o && o.error !== undefined);
    for (const m of text.stderr) {
      const isWarning = /^kestrova: warning: /.test(m);
      if (isWarning ? warnings.length !== 0 : jsonErrors) continue;
      ul.append(el("li", isWarning ? "warning" : "error", m));
    }
    if (r && !text.explained) {
      ul.append(el("li", "warning", "This text has " + text.bytes.length + " bytes, too many for the page to list " +
        "each line; the record and the counts are shown. 'kestrova parse --explain' lists every line."));
    }
    if (!r) {
      ul.append(el("li", "error", "The tool gave no explanation of this text (exit status " + text.status + ")."));
    }
    if (ul.childElementCount !== 0) notes.append(ul);
    const counts = r && r.line_counts;
    $("counts").textContent = counts
      ? Object.keys(counts).map((k) => counts[k] + " " + k).join(", ") +
        (r.ChannelCount !== undefined ? "; " + r.ChannelCount + (r.ChannelCount === 1 ? " channel" : " channels") : "")
      : "";
    $("record-title").hidden = !r;
    $("record").hidden = !r;
    const listed = !!(r && Array.isArray(r.lines));
    $("lines-title").hidden = !listed;
    $("lines-hint").hidden = !listed;
    $("lines").hidden = !listed;
  }

  function noteText(w) {
    if (typeof w === "string") return w;
    if (w && typeof w === "object") {
      const parts = [];
      if (typeof w.message === "string") parts.push(w.message);
      const code = typeof w.code === "string" ? w.code : w.reason;
      if (typeof code === "string") parts.unshift(code + ":");
      if (parts.length !== 0) return parts.join(" ");
    }
    return JSON.stringify(w);
  }

  // The record's fields, in the tool's order; a per-channel field is a list
  // of the channels' elements that the text set or refused.
  function drawRecord(r) {
    const body = $("record").tBodies[0];
    body.replaceChildren();
    if (!r) return;
    const skip = new Set(["input", "lines", "line_counts", "warnings", "ChannelCount", "suggestion", "error"]);
    for (const key of Object.keys(r)) {
      if (skip.has(key)) continue;
      const v = r[key];
      if (Array.isArray(v)) {
        for (const e of v) {
          let name = key;
          if (e.channel !== undefined) name += "[" + e.channel + "]";
          if (e.preset !== undefined) name += "[" + e.preset + "]";
          body.append(fieldRow(name, e));
        }
        // A device of no channels has no per-channel field.
        const channels = r.ChannelCount;
        if (channels === 0) continue;
        if (typeof channels === "number" && v.length === 0) {
          body.append(fieldRow(key + " (all)", { state: "default" }));
        } else if (typeof channels === "number" && key !== "Preset" && v.length < channels) {
          body.append(fieldRow(key + " (others)", { state: "default" }));
        } else if (key === "Preset" && v.length !== 0) {
          body.append(fieldRow(key + " (others)", { state: "default" }));
        }
      } else if (v && typeof v === "object" && "state" in v) {
        body.append(fieldRow(key, v));
      }
    }
  }

  function fieldRow(name, f) {
    const tr = el("tr");
    tr.dataset.field = name;
    let value = "";
    if (f.value !== undefined) value = typeof f.value === "string" ? shownText(f.value) : String(f.value);
    if (Array.isArray(f.names) && f.names.length !== 0) value += " (" + f.names.map(shownText).join(", ") + ")";
    if (f.value === "") value = "(empty)";
    const state = typeof f.state === "string" ? f.state : "";
    const td = el("td");
    td.append(el("span", "state state-" + state.replace(/[^a-z-]/g, ""), state));
    let where = "";
    if (f.line !== undefined) where += " line " + f.line;
    if (f.value_line !== undefined) where += " (value from line " + f.value_line + ")";
    if (where) td.append(el("span", "", where));
    if (f.reason !== undefined) td.append(el("span", "reason", " " + f.reason));
    if (f.message !== undefined) td.append(el("div", "message", shownText(f.message)));
    tr.append(el("th", "text", name), el("td", "value", value), td);
    tr.firstChild.scope = "row";
    return tr;
  }

  function drawMoreLines() {
    const text = texts[current];
    const lines = (text.result && text.result.lines) || [];
    const ol = $("lines");
    const end = Math.min(lines.length, shownLines + kLineBlock);
    const frag = document.createDocumentFragment();
    for (let i = shownLines; i < end; i++) frag.append(lineItem(lines[i], i));
    ol.append(frag);
    if (shownLines === 0 && end !== 0) ol.firstChild.tabIndex = 0;
    shownLines = end;
    const more = $("more-lines");
    more.hidden = end >= lines.length;
    more.textContent = "Show more lines (" + (lines.length - end) + " not shown)";
  }

  function lineItem(l, i) {
    const li = el("li");
    const outcome = typeof l.outcome === "string" ? l.outcome : "";
    li.className = "outcome-" + outcome.replace(/[^a-z-]/g, "");
    li.dataset.index = String(i);
    li.dataset.outcome = outcome;
    li.tabIndex = -1;
    li.append(el("span", "label", outcome));
    li.append(el("span", "number", l.line !== undefined ? String(l.line) : ""));
    const shown = clipped(shownText(l.text !== undefined ? l.text : ""), kLineChars);
    const t = el("span", "text", shown.text);
    if (shown.rest) t.append(el("span", "control", " … " + shown.rest + " more characters"));
    li.append(t);
    const why = el("div", "why");
    why.append(el("span", "reason", l.reason !== undefined ? String(l.reason) : ""));
    why.append(el("span", "message", l.message !== undefined ? shownText(l.message) : ""));
    li.append(why);
    return li;
  }

  function selectLine(li) {
    const ol = $("lines");
    for (const s of ol.querySelectorAll("li.selected")) {
      s.classList.remove("selected");
      s.tabIndex = -1;
      s.removeAttribute("aria-current");
    }
    li.classList.add("selected");
    li.setAttribute("aria-current", "true");
    li.tabIndex = 0;
    li.focus();
  }

  function onLinesKey(event) {
    const li = event.target.closest("li");
    if (!li) return;
    let next = null;
    if (event.key === "ArrowDown") next = li.nextElementSibling;
    else if (event.key === "ArrowUp") next = li.previousElementSibling;
    else if (event.key === "Home") next = $("lines").firstElementChild;
    else if (event.key === "End") next = $("lines").lastElementChild;
    else if (event.key === "Enter" || event.key === " ") next = li;
    else return;
    event.preventDefault();
    if (next) selectLine(next);
  }

  // ---- Copy for the ticket ----------------------------------------------

  function copy(s, what) {
    const done = () => ($("copy-status").textContent = what + " copied");
    const fallback = () => {
      const area = el("textarea");
      area.value = s;
      area.setAttribute("readonly", "");
      area.className = "visually-hidden";
      document.body.append(area);
      area.select();
      const ok = document.execCommand("copy");
      area.remove();
      $("copy-status").textContent = ok ? what + " copied" : "The browser refused to copy";
    };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(s).then(done, fallback);
    } else {
      fallback();
    }
  }

  async function copyText() {
    const r = await runOnText(texts[current], ["parse", "--explain", "--"]);
    copy(r.stdout + r.stderr, "The explanation");
  }

  function copyJson() {
    copy(texts[current].stdout + "\n", "The JSON");
  }

  // ---- Reading texts ----------------------------------------------------

  function readFiles(fileList) {
    const files = Array.from(fileList);
    if (files.length === 0) return;
    setStatus("Reading " + files.length + (files.length === 1 ? " file…" : " files…"));
    Promise.all(files.map((f) => f.slice(0, kReadAtMost).arrayBuffer().then(
      (buffer) => ({ name: f.name, bytes: new Uint8Array(buffer), size: f.size }),
      (error) => ({ name: f.name, bytes: null, size: f.size, error: String(error) }))))
      .then((items) => {
        const readable = items.filter((item) => item.bytes);
        for (const item of items) {
          if (!item.bytes) setStatus("Cannot read " + item.name + ": " + item.error, true);
        }
        if (readable.length === 0) return;
        // Let the status show before the tool runs.
        setStatus("Explaining " + readable.length + (readable.length === 1 ? " text…" : " texts…"));
        return addTexts(readable);
      });
  }

  let pasteTimer = 0;
  let pasteSeq = 0;
  let pasted = null; // the text as the clipboard gave it, line ends and all

  function pasteChanged() {
    clearTimeout(pasteTimer);
    pasteTimer = setTimeout(() => {
      const area = $("paste");
      const s = pasted !== null && pasted.value === area.value ? pasted.raw : area.value;
      if (s === "") return;
      const bytes = new TextEncoder().encode(s);
      const item = { name: "pasted text", bytes: bytes, size: bytes.length };
      // A pasted text replaces the one pasted before.
      const at = texts.findIndex((t) => t.name === "pasted text");
      if (at < 0) {
        addTexts([item]);
      } else {
        const seq = ++pasteSeq;
        const text = Object.assign({}, texts[at], item);
        explain(text).then(() => {
          // Only the newest of the pasted texts is kept.
          if (seq !== pasteSeq) return;
          texts[at] = text;
          drawList();
          openText(at);
        });
      }
    }, 120);
  }

  function onPaste(event) {
    const raw = event.clipboardData && event.clipboardData.getData("text/plain");
    if (!raw) return;
    // A text area turns CR LF into LF; keep the clipboard's own text.
    event.preventDefault();
    const area = $("paste");
    area.value = raw;
    pasted = { raw: raw, value: area.value };
    pasteChanged();
  }

  // ---- Identification strings -------------------------------------------

  let idSeq = 0;

  async function explainId() {
    const id = $("id-input").value;
    const seq = ++idSeq;
    const map = id === "" ? null : jsonLines((await runTool(["map", "--explain", "--json", "--", id])).stdout)[0];
    const params = map && map.supported ? jsonLines((await runTool(["params", "--json", "--", id])).stdout)[0] : null;
    // A string typed since has its own answer coming.
    if (seq !== idSeq) return;
    const out = $("id-result");
    out.replaceChildren();
    out.dataset.for = id;
    if (!map) return;
    const head = el("p", map.supported ? "supported" : "unsupported",
      map.supported ? "Supported" : "Not supported");
    head.dataset.supported = String(!!map.supported);
    out.append(head);
    const ul = el("ul", "id-lines");
    for (const line of Array.isArray(map.explanation) ? map.explanation : []) ul.append(el("li", "", shownText(line)));
    out.append(ul);
    if (map.suggestion !== undefined) {
      out.append(el("p", "suggestion", "Nearest supported form: " + noteText(map.suggestion)));
    }
    if (!params) return;
    const table = el("table", "params");
    table.setAttribute("aria-label", "Parameters of the family");
    const body = el("tbody");
    for (const key of Object.keys(params)) {
      if (key === "input" || key === "supported") continue;
      const v = params[key];
      const tr = el("tr");
      tr.dataset.field = key;
      const th = el("th", "text", key);
      th.scope = "row";
      tr.append(th, el("td", "value", valueText(v)));
      body.append(tr);
    }
    table.append(body);
    out.append(table);
  }

  // ---- Models -----------------------------------------------------------

  let models = [];

  async function loadModels() {
    const r = await runTool(["models", "--json"]);
    try {
      models = JSON.parse(r.stdout);
    } catch (e) {
      models = [];
    }
    drawModels();
  }

  function drawModels() {
    const q = $("model-search").value.trim().toLowerCase();
    const body = $("model-list").tBodies[0];
    body.replaceChildren();
    let n = 0;
    for (const m of models) {
      const name = String(m.FriendlyName), family = String(m.Family);
      if (q && !name.toLowerCase().includes(q) && !family.toLowerCase().includes(q)) continue;
      const tr = el("tr");
      tr.append(el("td", "text", name), el("td", "text", family));
      body.append(tr);
      n++;
    }
    $("model-count").textContent = q
      ? n + " of " + models.length + " friendly names"
      : models.length + " friendly names";
  }

  // ---- Start ------------------------------------------------------------

  function wire() {
    $("files").addEventListener("change", (e) => {
      readFiles(e.target.files);
      e.target.value = "";
    });
    const drop = $("drop");
    // Files dropped anywhere on the page are read; dragged text is left to
    // the box it is dropped in.
    const carriesFiles = (e) => e.dataTransfer && Array.from(e.dataTransfer.types).includes("Files");
    document.addEventListener("dragover", (e) => {
      if (!carriesFiles(e)) return;
      e.preventDefault();
      drop.classList.add("over");
    });
    document.addEventListener("dragleave", () => drop.classList.remove("over"));
    document.addEventListener("drop", (e) => {
      drop.classList.remove("over");
      if (!carriesFiles(e)) return;
      e.preventDefault();
      readFiles(e.dataTransfer.files);
    });
    $("paste").addEventListener("paste", onPaste);
    $("paste").addEventListener("input", pasteChanged);
    $("more-lines").addEventListener("click", drawMoreLines);
    const lines = $("lines");
    lines.addEventListener("keydown", onLinesKey);
    lines.addEventListener("click", (e) => {
      const li = e.target.closest("li");
      if (li) selectLine(li);
    });
    $("copy-text").addEventListener("click", copyText);
    $("copy-json").addEventListener("click", copyJson);
    $("id-input").addEventListener("input", explainId);
    $("model-search").addEventListener("input", drawModels);
  }

  function start() {
    const binary = Uint8Array.from(atob(window.kestrovaToolWasm), (c) => c.charCodeAt(0));
    const source = URL.createObjectURL(new Blob([window.kestrovaToolSource], { type: "text/javascript" }));
    worker = new Worker(source);
    worker.onerror = (e) => setStatus("The tool stopped: " + (e.message || "an error in its worker"), true);
    worker.onmessage = (event) => {
      if (event.data.ready === undefined) return;
      if (!event.data.ready) {
        setStatus("The tool did not load: " + event.data.error, true);
        return;
      }
      worker.onmessage = onToolMessage;
      runTool(["version"]).then(async (r) => {
        const version = r.stdout.trim();
        $("version").textContent = version + ", in WebAssembly";
        await loadModels();
        wire();
        setStatus("Ready: " + version);
        document.body.dataset.ready = "true";
      });
    };
    worker.postMessage({ wasm: binary }, [binary.buffer]);
  }

  // For the page's speed figures (web/tests/page_test.py --measure).
  window.kestrovaPage = {
    addTexts: addTexts,
    explainBytes: async (bytes) => {
      const t0 = performance.now();
      const text = { name: "measured", toolName: "measured.txt", bytes: bytes, size: bytes.length };
      await explain(text);
      return { ms: performance.now() - t0, tool: text.toolMs, lines: text.result ? text.result.lines.length : -1 };
    },
  };

  start();
})();
