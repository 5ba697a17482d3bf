// SPDX-License-Identifier: MIT
// A TypeScript host: every call through the package's declarations, with
// null answers handled as --strict asks.
import { friendlyName, parseSysInfo, serverParam, StreamingProtocol, supportedNames, version } from "kestrova";
import type { ServerParam, SysInfo } from "kestrova";

const p: ServerParam | null = serverParam("KD5063-1K0001XY");
if (p === null) throw new Error("KD5063-1K0001XY is not supported");
console.log(`${p.name}: ${p.cameraNumber} camera(s), video at ${p.videoPath}`);

const name: string | null = friendlyName(new TextEncoder().encode("QN5463-0123456789"));
const info: SysInfo = parseSysInfo("Model=QN5463-R2\nStreamingProtocol=3000_AV_TCP\nLocation2=Yard");
const parts: [number, number, number, number] = version();
const tcp: boolean = (info.streamingProtocol & StreamingProtocol["3000_AV_TCP"]) !== 0;
console.log(name, info.location[2], tcp, info.streamingProtocolNames.join(","), supportedNames().length, parts.length);
