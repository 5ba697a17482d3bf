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

  // The tool refuses a file larger than this by its size. The page reads
  // none of such a file: the tool is given a file of its size that holds
  // no bytes (kestrova-worker.js), and words the refusal itself.
  const kReadAtMost = 64 * 1024 * 1024;
  // Lines drawn at once; the rest come a block at a time on request.
  const kLineBlock = 500;
  // Characters of one line's text drawn; the rest is counted.
  const kLineChars = 2000;
  // A larger text is parsed without the explanation of each line, which
  // would be some seven times its size and stop the page for a second or
  // more: the record and the counts of lines by outcome are still the tool's.
  const kExplainAtMost = 4 * 1024 * 1024;
  // The longest explanation that the page copies as text: past this, a
  // browser may leave the clipboard empty while it says it copied.
  const kCopyAtMost = 32 * 1024 * 1024;
  // The page keeps what the tool said of each line, and a file's bytes, for
  // the open text and for the texts explained or opened last before it, up
  // to this many bytes of text in all: an explanation held takes some 30
  // times its text's size in the page's script heap. Past it an older text
  // keeps its row in the list (the Model, the counts, the verdict of
  // --strict) and lets go of the rest, which the tool makes again, from the
  // file, when the text is opened.
  const kKeepAtMost = 8 * 1024 * 1024;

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

  // Runs the tool in its worker once for each of runs (a list of argument
  // lists), on file ({name, bytes} or {name, size}) when one is given,
  // written once to the tool's working folder under that name; gives each
  // run's exit status and what it wrote. A standard output longer than
  // outputAtMost bytes is given as its length alone (stdoutLength). Calls
  // are answered in turn.
  function runAll(runs, file, outputAtMost) {
    return new Promise((resolve, reject) => {
      const id = nextCall++;
      calls.set(id, { resolve: resolve, reject: reject });
      worker.postMessage({ id: id, runs: runs, file: file, outputAtMost: outputAtMost });
    });
  }

  function runTool(args) {
    return runAll([args]).then((results) => results[0]);
  }

  function onToolMessage(event) {
    const m = event.data;
    const call = calls.get(m.id);
    if (!call) return;
    calls.delete(m.id);
    if (m.error !== undefined) {
      call.reject(new Error(m.error));
    } else {
      call.resolve(m.results.map((r) => ({
        status: r.status,
        stdout: r.stdout ? utf8.decode(r.stdout) : "",
        stdoutLength: r.stdout ? r.stdout.length : r.stdoutLength,
        stderr: utf8.decode(r.stderr),
      })));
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

  // The tool's runs on one text, the text's name after each run's args.
  function runOnText(text, runs, outputAtMost) {
    const file = text.bytes ? { name: text.toolName, bytes: text.bytes } : { name: text.toolName, size: text.size };
    return runAll(runs.map((args) => args.concat([text.toolName])), file, outputAtMost);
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

  // What the tool escapes under a UTF-8 locale, as it does not show or
  // moves or reorders the text around it: the C1 controls, the line and
  // paragraph separators, the format characters (the marks of direction,
  // the zero-width space and joiners, the byte-order mark...), the marks
  // and Hangul fillers that show as nothing (the variation selectors, the
  // combining grapheme joiner) and the noncharacters.
  const kHidden = new RegExp(
    "[\\u0080-\\u009f\\u2028\\u2029\\p{Cf}\\u034f\\u180b-\\u180d\\u180f\\ufe00-\\ufe0f\\u{e0100}-\\u{e01ef}" +
      "\\u115f\\u1160\\u3164\\uffa0\\ufdd0-\\ufdef\\p{Noncharacter_Code_Point}]", "gu");
  const kUtf8 = new TextEncoder();

  // The tool's JSON strings hold a device's bytes one to a character (\u00XX
  // for a byte that is not printable ASCII). Shown as the UTF-8 that they
  // most often are; a control byte as its visible symbol, and what would not
  // show, or would reorder the line, as its bytes, as the tool writes them
  // ("gate\xe2\x80\x8b-east").
  function shownText(s) {
    if (typeof s !== "string") return String(s);
    // eslint-disable-next-line no-control-regex
    if (!/[^\x20-\x7e]/.test(s)) return s;
    const bytes = new Uint8Array(s.length);
    for (let i = 0; i < s.length; i++) bytes[i] = s.charCodeAt(i) & 0xff;
    return deviceUtf8
      .decode(bytes)
      // eslint-disable-next-line no-control-regex
      .replace(/[\x00-\x1f\x7f]/g, (c) => String.fromCharCode(c === "\x7f" ? 0x2421 : 0x2400 + c.charCodeAt(0)))
      .replace(kHidden, (c) => Array.from(kUtf8.encode(c), (b) => "\\x" + b.toString(16).padStart(2, "0")).join(""));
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
    if (v === null || v === undefined) return "";
    return shownText(v);
  }

  function clipped(s, n) {
    if (s.length <= n) return { text: s, rest: 0 };
    return { text: s.slice(0, n), rest: s.length - n };
  }

  // ---- The tool's own tables --------------------------------------------

  // What 'kestrova help reasons' says of each reason code of a line: its
  // outcome and, where it has one, a mark of its own ("not as sent", "and a
  // warning of the text").
  const reasonMarks = new Map();

  async function loadReasons() {
    const r = await runTool(["help", "reasons"]);
    // The first table, the reasons of a line, ends where the verdict of
    // --strict is told.
    for (const line of r.stdout.split("'kestrova parse --strict' passes")[0].split("\n")) {
      const m = /^ {2}([a-z0-9-]+) {2,}([^:]+):/.exec(line);
      if (!m) continue;
      const parts = m[2].split(", ");
      if (parts.length > 1) reasonMarks.set(m[1], parts.slice(1).join(", "));
    }
  }

  // The tool's words for what its commands do, where this page does the
  // same: someone without the tool is pointed to the page's own part.
  function pageWords(s, text) {
    s = s.replace("'kestrova models' lists", "the Models part of this page lists");
    s = s.replace("which 'kestrova params --name' looks up", "whose family's parameters are below");
    s = s.replace("'kestrova map --explain' says why", "the Identification strings part of this page says why");
    if (text && text.explained) s = s.replace("; 'kestrova parse --explain' says why", "; the lines below say why");
    return s;
  }

  // ---- Status -----------------------------------------------------------

  function setStatus(message, isError) {
    const s = $("status");
    s.textContent = message;
    s.className = isError ? "error" : "";
  }

  // ---- Several texts ----------------------------------------------------

  // {name, toolName, bytes (null for a file the tool refuses by its size,
  //  or one that the page let go of), file (the File it was read from, or
  //  null), size, result, others, plain, stdout, stderr, status, strict, ms,
  //  kept (whether its lines and JSON are held), lastUse, lost (why it
  //  could not be read again, or "")}
  const texts = [];
  let current = -1;
  let nextUse = 1;

  function heldSize(text) {
    return text.bytes ? text.bytes.length : 0;
  }

  // Lets go of the lines, the JSON and the bytes read from a file of the
  // texts used longest ago, until the texts that keep them hold at most
  // kKeepAtMost bytes. keep (the open text, or while texts are read the
  // one about to be opened) keeps its own whatever its size.
  function boundKept(keep) {
    let total = 0;
    const byUse = texts.filter((t) => t.kept).sort((a, b) => b.lastUse - a.lastUse);
    for (const t of byUse) total += heldSize(t);
    for (let k = byUse.length - 1; k >= 0 && total > kKeepAtMost; k--) {
      const t = byUse[k];
      if (t === keep || heldSize(t) === 0) continue;
      total -= heldSize(t);
      t.kept = false;
      if (t.result) delete t.result.lines;
      t.stdout = "";
      if (t.file) t.bytes = null;
    }
  }

  // A text that the page let go of, explained again from its file (or
  // from the bytes it kept, for a pasted text).
  async function restore(text) {
    if (text.bytes === null && text.file && text.file.size <= kReadAtMost) {
      try {
        text.bytes = new Uint8Array(await text.file.arrayBuffer());
      } catch (error) {
        text.lost = String(error);
        return;
      }
    }
    text.lost = "";
    await explain(text);
  }

  // The tool on one text: parse --strict --explain --json for the lines,
  // the record and the verdict of --strict, and plain parse for the record
  // as the tool prints it (the rows of the fields that no line set).
  async function explain(text) {
    const t0 = performance.now();
    text.explained = text.bytes !== null && text.bytes.length <= kExplainAtMost;
    const plain = ["parse", "--"];
    let results;
    try {
      results = await runOnText(text, [
        text.explained ? ["parse", "--strict", "--explain", "--json", "--"] : ["parse", "--strict", "--json", "--"],
        plain,
      ]);
    } catch (e) {
      // The explanation did not fit in the browser's memory.
      text.explained = false;
      try {
        results = await runOnText(text, [["parse", "--strict", "--json", "--"], plain]);
      } catch (again) {
        results = [{ status: -1, stdout: "", stderr: "The tool stopped on this text: " + again.message }, { stdout: "" }];
      }
    }
    text.toolMs = performance.now() - t0;
    const r = results[0];
    const objects = jsonLines(r.stdout);
    text.ms = performance.now() - t0;
    text.status = r.status;
    text.stdout = r.stdout.trim();
    text.stderr = messageLines(r.stderr);
    text.result = objects.find((o) => o && o.line_counts !== undefined) || null;
    text.others = objects.filter((o) => o !== text.result);
    text.plain = plainRecord(results[1].stdout);
    text.kept = true;
    // parse --strict: 0 passes the text, 1 fails it, and says why on
    // standard error in the one line that is not a warning.
    text.strict = !text.result ? null : r.status === 0 ? true : r.status === 1 ? false : null;
    text.strictSays = "";
    if (text.strict === false) {
      const said = text.stderr.filter((m) => !/^kestrova: warning: /.test(m));
      const prefix = "kestrova: \"" + text.toolName + "\": ";
      text.strictSays = said.map((m) => (m.startsWith(prefix) ? m.slice(prefix.length) : m)).join("; ");
      text.stderr = text.stderr.filter((m) => /^kestrova: warning: /.test(m));
    }
  }

  // The rows of plain parse: {label, rest} in the tool's order, a label
  // being a field, an element such as Location[0], ChannelCount, or the
  // elements that no line set ("Location (others)", "Preset (all)").
  function plainRecord(s) {
    const rows = [];
    for (const line of s.split("\n")) {
      const m = /^(\S+(?: \((?:others|all)\))?) {2,}(.*)$/.exec(line);
      if (m) rows.push({ label: m[1], rest: m[2] });
    }
    return rows;
  }

  async function addTexts(items) {
    const first = texts.length;
    for (const item of items) {
      const text = {
        name: item.name,
        toolName: toolName(item.name, texts.length),
        bytes: item.bytes,
        file: null,
        size: item.size,
      };
      await explain(text);
      text.lastUse = nextUse++;
      texts.push(text);
      boundKept(texts[first]);
    }
    drawList();
    await openText(first);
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
      const count = (k) => el("td", "count" + (counts[k] ? " lost" : ""), counts[k] !== undefined ? String(counts[k]) : "");
      const warnings = r && Array.isArray(r.warnings) ? r.warnings : [];
      // The codes of the text's warnings, a line broken only between two.
      const w = el("td", "warnings" + (warnings.length ? " lost" : ""));
      warnings.forEach((x, k) => {
        if (k) w.append(", ");
        w.append(el("span", "code", x && typeof x.code === "string" ? x.code : noteText(x)));
      });
      const strict = el("td", "strict", text.strict === null ? "" : text.strict ? "passes" : "fails");
      strict.dataset.strict = text.strict === null ? "" : String(text.strict);
      if (text.strictSays) strict.title = text.strictSays;
      tr.append(
        el("td", "text", text.name),
        el("td", "text", r && r.Model ? shownText(r.Model.value) || "(none)" : "(not read)"),
        el("td", "count", r && r.ChannelCount !== undefined ? String(r.ChannelCount) : ""),
        count("skipped"), count("refused"), count("ignored"), count("altered"), w, strict);
      // Each cell carries its column's name, which a narrow screen shows
      // beside the value in place of the header row.
      const heads = $("text-list").tHead.rows[0].cells;
      Array.from(tr.cells).forEach((c, k) => (c.dataset.label = heads[k].textContent));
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

  async function openText(i) {
    const text = texts[i];
    text.lastUse = nextUse++;
    if (!text.kept) {
      setStatus("Explaining " + text.name + " again…");
      await restore(text);
      // The file may have changed since: its row is the tool's new word.
      drawList();
    }
    current = i;
    for (const tr of $("text-list").tBodies[0].rows) {
      tr.className = tr.dataset.index === String(i) ? "current" : "";
    }
    $("result").hidden = false;
    $("result-title").textContent = text.name;
    $("copy-status").textContent = "";
    drawNotes(text);
    drawRecord(text);
    $("lines").replaceChildren();
    shownLines = 0;
    drawMoreLines();
    setStatus(text.name + (text.lost ? ": not read again" : (text.explained ? ": explained in " : ": parsed in ") + text.ms.toFixed(1) + " ms"));
    boundKept(text);
  }

  function drawNotes(text) {
    const notes = $("notes");
    notes.replaceChildren();
    const ul = el("ul");
    const r = text.result;
    // Warnings the tool put in its JSON, in whatever shape it gives them.
    const warnings = r && Array.isArray(r.warnings) ? r.warnings : [];
    for (const w of warnings) ul.append(el("li", "warning", pageWords(noteText(w), text)));
    // Input errors, where the tool writes them as JSON objects.
    for (const o of text.others) ul.append(el("li", "error", pageWords(noteText(o.error !== undefined ? o.error : o), text)));
    // What the tool said on standard error, unless its JSON already
    // carries it: its warnings, and its errors.
    const jsonErrors = text.others.some((o) => o && o.error !== undefined);
    for (const m of text.stderr) {
      const isWarning = /^kestrova: warning: /.test(m);
      if (isWarning ? warnings.length !== 0 : jsonErrors) continue;
      ul.append(el("li", isWarning ? "warning" : "error", pageWords(m, text)));
    }
    if (text.strict === true) {
      ul.append(el("li", "strict strict-passes", "Every line reached the record as sent: 'kestrova parse --strict' passes this text."));
    } else if (text.strict === false) {
      ul.append(el("li", "strict strict-fails", "Not every line reached the record as sent: 'kestrova parse --strict' fails this text: " +
        pageWords(text.strictSays, text)));
    }
    if (text.lost) {
      ul.append(el("li", "error", "The page let go of this text's lines to keep its memory bounded (it keeps those of " +
        "the texts opened last, up to 8 MiB of texts in all), and cannot read " + text.name + " again: " + text.lost +
        ". Open the file again."));
    }
    if (r && !text.explained && !text.lost) {
      ul.append(el("li", "warning", "This text has " + text.size + " bytes, too many for the page to list " +
        "each line; the record and the counts are shown. 'kestrova parse --explain' lists every line."));
    }
    if (!r) {
      ul.append(el("li", "error", "The tool gave no explanation of this text (exit status " + text.status + ")."));
    }
    if (ul.childElementCount !== 0) notes.append(ul);
    const counts = r && r.line_counts;
    let words = "";
    if (counts) {
      const parts = [];
      for (const k of Object.keys(counts)) {
        if (k === "altered") continue;
        parts.push(counts[k] + " " + k + (k === "taken" && counts.altered ? " (" + counts.altered + " not as sent)" : ""));
      }
      words = parts.join(", ");
      if (r.ChannelCount !== undefined) words += "; " + r.ChannelCount + (r.ChannelCount === 1 ? " channel" : " channels");
    }
    $("counts").textContent = words;
    $("record-title").hidden = !r;
    $("record").hidden = !r;
    const listed = !!(r && Array.isArray(r.lines)) && !text.lost;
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

  // The record as plain parse prints it, row for row: a field or element
  // that a line set or refused with what the JSON says of it, and the rows
  // of the fields and elements that no line set as the tool words them.
  function drawRecord(text) {
    const body = $("record").tBodies[0];
    body.replaceChildren();
    const r = text.result;
    if (!r) return;
    const skip = new Set(["input", "lines", "line_counts", "warnings", "ChannelCount", "suggestion", "error"]);
    const byLabel = new Map();
    for (const key of Object.keys(r)) {
      if (skip.has(key)) continue;
      const v = r[key];
      if (Array.isArray(v)) {
        for (const e of v) {
          let name = key;
          if (e.channel !== undefined) name += "[" + e.channel + "]";
          if (e.preset !== undefined) name += "[" + e.preset + "]";
          byLabel.set(name, e);
        }
      } else if (v && typeof v === "object" && "state" in v) {
        byLabel.set(key, v);
      }
    }
    // Without plain parse's rows (the tool stopped), the JSON's own.
    const rows = text.plain.length ? text.plain : Array.from(byLabel.keys(), (label) => ({ label: label, rest: "" }));
    for (const row of rows) {
      const f = byLabel.get(row.label);
      if (f) {
        fieldRow(body, row.label, f, text);
      } else if (row.label === "ChannelCount") {
        const m = /^(\d+)(?: \((.*)\))?$/.exec(row.rest);
        fieldRow(body, row.label, { value: m ? Number(m[1]) : row.rest, note: m && m[2] }, text);
      } else {
        // A default: "" (default), -1 (default).
        const m = /^(.*) \(default\)$/.exec(row.rest);
        fieldRow(body, row.label, m ? { shown: m[1], state: "default" } : { shown: row.rest }, text);
      }
    }
  }

  function fieldRow(body, name, f, text) {
    const tr = el("tr");
    tr.dataset.field = name;
    let value = f.shown !== undefined ? f.shown : "";
    // A text between quotes, as parse prints it, so that an empty text reads "".
    if (f.value !== undefined) value = typeof f.value === "string" ? '"' + shownText(f.value) + '"' : String(f.value);
    // A version that a line gave, as major.minor, as parse prints it: 2.0, not 131072.
    if (Number.isInteger(f.major) && Number.isInteger(f.minor)) value = f.major + "." + f.minor;
    if (Array.isArray(f.names) && f.names.length !== 0) value += " (" + f.names.map(shownText).join(", ") + ")";
    const state = typeof f.state === "string" ? f.state : "";
    const td = el("td", "state-cell");
    if (state) td.append(el("span", "state state-" + state.replace(/[^a-z-]/g, ""), state));
    // Spaces between the parts, where a narrow cell may break its line.
    if (f.line !== undefined) td.append(" ", el("span", "where", "line " + f.line));
    if (f.value_line !== undefined) td.append(" ", el("span", "where", "value from line " + f.value_line));
    tr.append(el("th", "text", name), el("td", "value", value), td);
    tr.firstChild.scope = "row";
    body.append(tr);
    if (f.reason === undefined && f.message === undefined && !f.note) return;
    // What the line did to the field, on a row of its own under it.
    const why = el("tr", "why-row");
    why.dataset.whyOf = name;
    const cell = el("td");
    cell.colSpan = 3;
    if (f.reason !== undefined) cell.append(el("span", "reason", String(f.reason)));
    if (f.message !== undefined) cell.append(el("span", "message", pageWords(shownText(f.message), text)));
    if (f.note) cell.append(el("span", "message", f.note));
    why.append(cell);
    body.append(why);
  }

  function drawMoreLines() {
    const text = texts[current];
    const lines = (text.result && text.result.lines) || [];
    const ol = $("lines");
    const end = Math.min(lines.length, shownLines + kLineBlock);
    const frag = document.createDocumentFragment();
    for (let i = shownLines; i < end; i++) frag.append(lineItem(lines[i], i, text));
    ol.append(frag);
    if (shownLines === 0 && end !== 0) ol.firstChild.tabIndex = 0;
    shownLines = end;
    const more = $("more-lines");
    more.hidden = end >= lines.length;
    more.textContent = "Show more lines (" + (lines.length - end) + " not shown)";
  }

  function lineItem(l, i, text) {
    const li = el("li");
    const outcome = typeof l.outcome === "string" ? l.outcome : "";
    // A line whose reason has a mark of its own: taken, not as sent; the
    // byte-order mark, skipped and a warning of the text.
    const mark = typeof l.reason === "string" ? reasonMarks.get(l.reason) || "" : "";
    li.className = "outcome-" + outcome.replace(/[^a-z-]/g, "") + (mark ? " marked" : "");
    li.dataset.index = String(i);
    li.dataset.outcome = outcome;
    li.tabIndex = -1;
    const label = el("span", "label", outcome);
    if (mark) {
      li.dataset.mark = mark;
      label.append(el("span", "mark", mark));
    }
    li.append(label);
    li.append(el("span", "number", l.line !== undefined ? String(l.line) : ""));
    const shown = clipped(shownText(l.text !== undefined ? l.text : ""), kLineChars);
    const t = el("span", "text", shown.text);
    if (shown.rest) t.append(el("span", "control", " … " + shown.rest + " more characters"));
    li.append(t);
    const why = el("div", "why");
    why.append(el("span", "reason", l.reason !== undefined ? String(l.reason) : ""));
    why.append(el("span", "message", l.message !== undefined ? pageWords(shownText(l.message), text) : ""));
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

  // The command that gives what the page could not copy.
  function command(args, name) {
    return "'kestrova " + args + " " + (/^[A-Za-z0-9._+-]+$/.test(name) ? name : JSON.stringify(name)) + "'";
  }

  function copy(s, what, instead) {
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
      $("copy-status").textContent = ok ? what + " copied" : "The browser refused to copy; " + instead;
    };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(s).then(done, fallback);
    } else {
      fallback();
    }
  }

  async function copyText() {
    const text = texts[current];
    const instead = command("parse --explain", text.name) + " gives the whole explanation.";
    const say = (s) => ($("copy-status").textContent = s);
    if (text.lost || !text.kept) {
      say(text.lost ? "The page cannot read this text again; " + instead : "The page is reading texts; copy when they are shown.");
      return;
    }
    if (text.bytes && text.bytes.length > kExplainAtMost) {
      say("The explanation of this text is too large to copy from the page (the page explains a text of up to 4 MiB; " +
        "this one has " + text.bytes.length + " bytes); " + instead);
      return;
    }
    say("Copying…");
    let r;
    try {
      r = (await runOnText(text, [["parse", "--explain", "--"]], kCopyAtMost))[0];
    } catch (e) {
      say("The explanation of this text is too large for the browser's memory; " + instead);
      return;
    }
    if (r.stdout === "" && r.stdoutLength > kCopyAtMost) {
      say("The explanation of this text is too large to copy from the page (" + r.stdoutLength +
        " bytes; the page copies up to 32 MiB); " + instead);
      return;
    }
    copy(r.stdout + r.stderr, "The explanation", instead);
  }

  function copyJson() {
    const text = texts[current];
    if (text.lost || !text.kept) {
      $("copy-status").textContent = text.lost ? "The page cannot read this text again; " +
        command("parse --strict --explain --json", text.name) + " gives the JSON." : "The page is reading texts; copy when they are shown.";
      return;
    }
    copy(text.stdout + "\n", "The JSON", command("parse --strict --explain --json", text.name) + " gives it.");
  }

  // ---- Reading texts ----------------------------------------------------

  // Files are read and explained one at a time, so that the page holds the
  // bytes of one file that it is reading at most. A file larger than the
  // tool reads is not read at all: the tool refuses it by its size.
  async function readFiles(fileList) {
    const files = Array.from(fileList);
    if (files.length === 0) return;
    const first = texts.length;
    for (let i = 0; i < files.length; i++) {
      const f = files[i];
      setStatus("Reading " + (files.length === 1 ? "" : i + 1 + " of " + files.length + ", ") + f.name + "…");
      let bytes = null;
      if (f.size <= kReadAtMost) {
        try {
          bytes = new Uint8Array(await f.arrayBuffer());
        } catch (error) {
          setStatus("Cannot read " + f.name + ": " + error, true);
          continue;
        }
      }
      const text = { name: f.name, toolName: toolName(f.name, texts.length), bytes: bytes, file: f, size: f.size };
      await explain(text);
      text.lastUse = nextUse++;
      texts.push(text);
      boundKept(texts[first]);
    }
    if (texts.length === first) return;
    drawList();
    await openText(first);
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
    // A friendly name alone, which params --name looks up.
    const said = map && Array.isArray(map.explanation) ? map.explanation.join("\n") : "";
    const alone = /"([^"]+)" alone is a friendly name, which 'kestrova params --name' looks up/.exec(said);
    const paramsArgs = map && map.supported ? ["params", "--json", "--", id] : alone ? ["params", "--json", "--name", alone[1]] : null;
    const params = paramsArgs ? jsonLines((await runTool(paramsArgs)).stdout)[0] : null;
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
    for (const line of Array.isArray(map.explanation) ? map.explanation : []) ul.append(el("li", "", pageWords(shownText(line))));
    out.append(ul);
    // The tool gives null where it has no suggestion.
    if (typeof map.suggestion === "string") {
      out.append(el("p", "suggestion", "Nearest supported form: " + shownText(map.suggestion)));
    }
    if (!params || !params.supported) return;
    const table = el("table", "params");
    table.setAttribute("aria-label", map.supported ? "Parameters of the family" : "Parameters of " + alone[1]);
    const body = el("tbody");
    for (const key of Object.keys(params)) {
      if (key === "input" || key === "supported") continue;
      const v = params[key];
      const tr = el("tr");
      tr.dataset.field = key;
      const th = el("th", "text", key);
      th.scope = "row";
      // An empty text is "(none)", as params prints it.
      tr.append(th, el("td", "value", v === "" ? "(none)" : valueText(v)));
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
        await loadReasons();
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
    // The bytes of texts that the page holds (web/tests/page_test.py).
    heldBytes: () => texts.reduce((n, t) => n + heldSize(t), 0),
    // The names of the texts whose lines the page keeps, the open one first.
    keptTexts: () => texts.filter((t) => t.kept).sort((a, b) => b.lastUse - a.lastUse).map((t) => t.name),
    explainBytes: async (bytes) => {
      const t0 = performance.now();
      const text = { name: "measured", toolName: "measured.txt", bytes: bytes, size: bytes.length };
      await explain(text);
      return { ms: performance.now() - t0, tool: text.toolMs, lines: text.result ? text.result.lines.length : -1 };
    },
  };

  start();
})();
