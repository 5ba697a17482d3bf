// SPDX-License-Identifier: MIT
// kestrova: what a networked video device can do and how to address it.
// The API is ready once the import has resolved: every function is
// synchronous.

/**
 * A text as the library takes it: a string, encoded as UTF-8, or the bytes as sent.
 * A NUL inside, or in a string a lone surrogate (no UTF-8 form), throws a TypeError;
 * a text too large for the module's memory throws a RangeError that names its size.
 */
export type Text = string | Uint8Array;

export interface Options {
  /** How the record's texts are decoded: a label TextDecoder knows; "utf-8" unless given. */
  encoding?: string;
}

export declare const VideoCodec: Readonly<{ JPEG: 1; H263: 2; MP4V: 4 }>;
export declare const AudioCodec: Readonly<{ G722: 256; G729: 512; AAC4: 1024; GAMR: 2048 }>;
export declare const StreamingProtocol: Readonly<{
  SG_JPEG_HTTP: 1;
  MP_MJPEG_HTTP: 2;
  "3000_V_HTTP": 4;
  "3000_AV_TCP": 8;
  "3000_AV_UDP": 16;
  "6000_AV_HTTP": 32;
  "6000_AV_UDP": 64;
  "6000_TALK_HTTP": 128;
  RTSP_RTP_UDP: 256;
  RTSP_RTP_TCP: 512;
  RTSP_RTP_HTTP: 1024;
  RTSP_RTP_MCAST: 2048;
  RTP_MCAST: 4096;
}>;
export type VideoCodecName = keyof typeof VideoCodec;
export type AudioCodecName = keyof typeof AudioCodec;
export type StreamingProtocolName = keyof typeof StreamingProtocol;

/**
 * A device family's fixed parameters; an empty path means the family offers no such request.
 * Every call gives a new object with arrays of its own, which the caller may change.
 */
export interface ServerParam {
  /** The name that was asked for (the mapped friendly name). */
  name: string;
  cameraNumber: number;
  uartNumber: number;
  diNumber: number;
  doNumber: number;
  videoCodec: number;
  videoCodecNames: VideoCodecName[];
  audioCodec: number;
  audioCodecNames: AudioCodecName[];
  videoPath: string;
  downstreamPath: string;
  upstreamPath: string;
  quadPath: string;
  cameraControlPath: string;
  recallPath: string;
  presetPath: string;
  getDiPath: string;
  setDoPath: string;
  sendDataPath: string;
  familyCode: number;
  familyText: string;
  familyValue: [number, number, number, number];
}

/** What the parser understood of a system-information text; per-channel arrays have 16 entries. */
export interface SysInfo {
  model: string;
  hostName: string;
  location: string[];
  /** 16 channels of 20 preset slots. */
  preset: string[][];
  rtspAccessName: string;
  /** -1 where the text did not set it. */
  ptzEnabled: number[];
  /** major << 16 | minor; -1 when the text did not set it. */
  capVersion: number;
  /** capVersion as [major, minor]; null when the text did not set it. */
  capVersionParts: [number, number] | null;
  /** -1 when the text did not set it. */
  event: number;
  rtspPort: number;
  /** 1 when the text did not set it. */
  cameraNumber: number;
  uartNumber: number;
  diNumber: number;
  doNumber: number;
  videoCodec: number;
  videoCodecNames: VideoCodecName[];
  audioCodec: number;
  audioCodecNames: AudioCodecName[];
  /** 1 when the text did not set it. */
  motionDetectionMethod: number;
  streamingProtocol: number;
  streamingProtocolNames: StreamingProtocolName[];
}

/** The library's version: [major, minor, patch, build]. */
export declare function version(): [number, number, number, number];
/** The friendly name an identification string maps to; null for an unsupported device. */
export declare function friendlyName(id: Text, options?: Options): string | null;
/** The parameters of the device's family; null for an unsupported device. */
export declare function serverParam(id: Text, options?: Options): ServerParam | null;
/** The parameters of the family of the first friendly name that begins name; null when none does. */
export declare function serverParamByFriendlyName(name: Text, options?: Options): ServerParam | null;
/** Every supported friendly name, in the library's table order. */
export declare function supportedNames(options?: Options): string[];
/** Parses a system-information text; every text gives a record. */
export declare function parseSysInfo(text: Text, options?: Options): SysInfo;
