// SPDX-License-Identifier: MIT
// The C records read from their bytes by the offsets of include/kestrova.h,
// written out here apart from the package's reader, with every text taken
// byte for byte (each byte one character), so that two answers are equal
// only when their bytes are.

import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

export const bytesOf = (hex) => Uint8Array.from(hex.match(/../g) ?? [], (h) => parseInt(h, 16));

export function field(raw, offset, width) {
  let end = offset;
  while (end < offset + width && raw[end] !== 0) end++;
  return String.fromCharCode(...raw.subarray(offset, end));
}

const int32 = (raw, offset) => new DataView(raw.buffer, raw.byteOffset).getInt32(offset, true);

export const VIDEO = ["JPEG", "H263", "MP4V"];
export const AUDIO = [, , , , , , , , "G722", "G729", "AAC4", "GAMR"];
export const STREAMING = ["SG_JPEG_HTTP", "MP_MJPEG_HTTP", "3000_V_HTTP", "3000_AV_TCP", "3000_AV_UDP",
  "6000_AV_HTTP", "6000_AV_UDP", "6000_TALK_HTTP", "RTSP_RTP_UDP", "RTSP_RTP_TCP", "RTSP_RTP_HTTP",
  "RTSP_RTP_MCAST", "RTP_MCAST"];
export const names = (table, mask) => table.flatMap((name, bit) => (name && mask & (1 << bit) ? [name] : []));

export function serverParamOf(raw) {
  const t = (offset, width = 40) => field(raw, offset, width);
  const i = (offset) => int32(raw, offset);
  return {
    name: t(0), cameraNumber: i(40), uartNumber: i(44), diNumber: i(48), doNumber: i(52),
    videoCodec: i(56), videoCodecNames: names(VIDEO, i(56)),
    audioCodec: i(60), audioCodecNames: names(AUDIO, i(60)),
    videoPath: t(64), downstreamPath: t(104), upstreamPath: t(144), quadPath: t(184),
    cameraControlPath: t(224), recallPath: t(264), presetPath: t(304), getDiPath: t(344),
    setDoPath: t(384), sendDataPath: t(424), familyCode: i(464), familyText: t(468, 12),
    familyValue: [i(480), i(484), i(488), i(492)],
  };
}

export function sysInfoOf(raw) {
  const i = (offset) => int32(raw, offset);
  const channels = [...Array(16).keys()];
  const capVersion = i(11164);
  return {
    model: field(raw, 0, 41), hostName: field(raw, 41, 33),
    location: channels.map((c) => field(raw, 74 + 33 * c, 33)),
    preset: channels.map((c) => [...Array(20).keys()].map((p) => field(raw, 602 + 640 * c + 32 * p, 32))),
    rtspAccessName: field(raw, 10842, 256),
    ptzEnabled: channels.map((c) => i(11100 + 4 * c)),
    capVersion, capVersionParts: capVersion < 0 ? null : [capVersion >> 16, capVersion & 0xffff],
    event: i(11168), rtspPort: i(11172), cameraNumber: i(11176), uartNumber: i(11180),
    diNumber: i(11184), doNumber: i(11188),
    videoCodec: i(11192), videoCodecNames: names(VIDEO, i(11192)),
    audioCodec: i(11196), audioCodecNames: names(AUDIO, i(11196)),
    motionDetectionMethod: i(11200),
    streamingProtocol: i(11204), streamingProtocolNames: names(STREAMING, i(11204)),
  };
}

// The package under test: the folder that KESTROVA_JS_PACKAGE names (an
// unpacked or installed package), else the one pack.sh stages.
export function packageFolder() {
  return process.env.KESTROVA_JS_PACKAGE ?? fileURLToPath(new URL("../../../out/js/package", import.meta.url));
}

export async function loadPackage() {
  return import(pathToFileURL(path.join(packageFolder(), "node.js")).href);
}
