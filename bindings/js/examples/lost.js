// SPDX-License-Identifier: MIT
// A host that logs what a device's text lost on its way into the record:
// the problems of the whole text, then every line that was not taken,
// with what it most likely meant.
//
//   node lost.js FILE...
import { readFileSync } from "node:fs";
import { explainSysInfo } from "kestrova";

for (const file of process.argv.slice(2)) {
  // The bytes as sent: a byte-order mark in front stays, as Node.js keeps it.
  const e = explainSysInfo(readFileSync(file));
  for (const w of e.warnings) console.log(`${file}: ${w.code}: ${w.message}`);
  for (const line of e.lines) {
    if (line.outcome === "taken") continue;
    const meant = line.suggestion === undefined ? "" : `, did you mean ${line.suggestion}`;
    console.log(`${file}: line ${line.line}: ${line.outcome} (${line.reason}${meant}): ${line.message}`);
  }
  const { taken, skipped, refused, ignored, altered } = e.lineCounts;
  console.log(`${file}: Model "${e.record.model}"; lines taken ${taken} (altered ${altered}), ` +
    `skipped ${skipped}, refused ${refused}, ignored ${ignored}`);
}
