// SPDX-License-Identifier: MIT
// A TypeScript host: every call through the package's declarations, with
// null answers handled as --strict asks.
import { explainId, explainSysInfo, friendlyName, parseSysInfo, serverParam, StreamingProtocol, supportedNames, version } from "kestrova";
import type { ExplainedLine, IdExplanation, LineCounts, LineOutcome, ServerParam, SysInfo, SysInfoDocument,
  SysInfoExplanation } from "kestrova";

const p: ServerParam | null = serverParam("KD5063-1K0001XY");
if (p === null) throw new Error("KD5063-1K0001XY is not supported");
console.log(`${p.name}: ${p.cameraNumber} camera(s), video at ${p.videoPath}`);

const name: string | null = friendlyName(new TextEncoder().encode("QN5463-0123456789"));
const info: SysInfo = parseSysInfo("Model=QN5463-R2\nStreamingProtocol=3000_AV_TCP\nLocation2=Yard");
const parts: [number, number, number, number] = version();
const tcp: boolean = (info.streamingProtocol & StreamingProtocol["3000_AV_TCP"]) !== 0;
console.log(name, info.location[2], tcp, info.streamingProtocolNames.join(","), supportedNames().length, parts.length);

// The explanations, typed: a line's outcome is one of four, a suggestion
// may be absent, an id's friendly name may be null.
const e: SysInfoExplanation = explainSysInfo("Model=KD4066-0001\nCapVerison=2.0\n");
const second: ExplainedLine = e.lines[1];
const outcome: LineOutcome = second.outcome;
const meant: string = second.suggestion ?? "";
const document: SysInfoDocument = e.toJSON();
const counts: LineCounts = e.lineCounts;
const id: IdExplanation = explainId("kd4066-0001");
const mapped: string | null = id.friendlyName;
console.log(`line ${second.line}: ${outcome} (${second.reason}), did you mean ${meant}`, e.record.model,
  document.Model.state, document.schema_version, counts.ignored, e.warnings.length, mapped, id.suggestion,
  id.toJSON().reason);
// @ts-expect-error: "altered" is a count of taken lines, never a line's outcome
const notAnOutcome: LineOutcome = "altered";
// @ts-expect-error: a line may have no suggestion
const unchecked: number = second.suggestion.length;
console.log(String(notAnOutcome), typeof unchecked);
