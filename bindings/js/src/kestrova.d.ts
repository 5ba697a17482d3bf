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

/** What a device has (cameras, serial ports, inputs, outputs) and its codecs, in a ServerParam and a SysInfo. */
interface DeviceCounts {
  cameraNumber: number;
  uartNumber: number;
  diNumber: number;
  doNumber: number;
  videoCodec: number;
  videoCodecNames: VideoCodecName[];
  audioCodec: number;
  audioCodecNames: AudioCodecName[];
}

/**
 * A device family's fixed parameters; an empty path means the family offers no such request.
 * Every call gives a new object with arrays of its own, which the caller may change.
 */
export interface ServerParam extends DeviceCounts {
  /** The name that was asked for (the mapped friendly name). */
  name: string;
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
export interface SysInfo extends DeviceCounts {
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

/**
 * What became of a line: read into the record, skipped (not for this device, or unreadable),
 * refused (its value not usable), or of no effect (a key that the library does not read).
 */
export type LineOutcome = "taken" | "skipped" | "refused" | "ignored";

/** One line of the text that is not empty, and what became of it. */
export interface ExplainedLine {
  /** Its number, as an editor shows it (CR LF ends one line); from 1. */
  line: number;
  /** Its first byte's offset in the text. */
  offset: number;
  /** The key as the text has it (decoded as the options say, a byte-order mark kept); null for a line with no equals sign. */
  key: string | null;
  outcome: LineOutcome;
  /** A stable code: "unknown-key", "stored", "byte-order-mark", ... (`kestrova help reasons`). */
  reason: string;
  /** What happened, in the text's terms. */
  message: string;
  /** The field element the line wrote ("Location[1]"); absent when it wrote none. */
  field?: string;
  /** What the line most likely meant (a key, or the flag list put right); absent when nothing. */
  suggestion?: string;
  /** The line as the text has it (decoded as the options say). */
  text: string;
}

/** A problem of the whole text: a NUL byte that cuts it, a byte-order mark, an empty text, no Model line. */
export interface ExplanationWarning {
  /** A stable code: "nul-byte", "byte-order-mark", "no-model-line", ... */
  code: string;
  message: string;
}

/** How many lines had each outcome. */
export interface LineCounts {
  taken: number;
  skipped: number;
  refused: number;
  ignored: number;
  /** Of the taken lines, those whose value reached the record changed: a number clamped, a text cut, a flag name dropped. */
  altered: number;
}

/** How a field of the record came to hold its value, in the document. */
export interface FieldEntry<T> {
  value: T;
  state: "set" | "default" | "refused";
  /** The line that set or was refused for it. */
  line?: number;
  /** For a value refused, or set but changed from the line's: its reason code and message. */
  reason?: string;
  message?: string;
  /** For a refused value that an earlier line set: that line. */
  value_line?: number;
}
export interface MaskEntry<Name> extends FieldEntry<number> {
  names: Name[];
}
export interface VersionEntry extends FieldEntry<number> {
  major?: number;
  minor?: number;
}
export interface ChannelEntry<T> extends FieldEntry<T> {
  channel: number;
}
export interface PresetEntry extends ChannelEntry<string> {
  preset: number;
}

/**
 * The explanation library's document for a text, as `kestrova parse --json --explain -` prints it
 * (without "input"). Its strings give the text's bytes as characters U+0000 to U+00FF.
 */
export interface SysInfoDocument {
  schema_version: number;
  Model: FieldEntry<string>;
  ChannelCount: number;
  HostName: FieldEntry<string>;
  /** The channels a line wrote, only. */
  Location: ChannelEntry<string>[];
  Preset: PresetEntry[];
  RTSPAccessName: FieldEntry<string>;
  PTZEnabled: ChannelEntry<number>[];
  CapVersion: VersionEntry;
  Event: FieldEntry<number>;
  RTSPPort: FieldEntry<number>;
  CameraNumber: FieldEntry<number>;
  UartNumber: FieldEntry<number>;
  DINumber: FieldEntry<number>;
  DONumber: FieldEntry<number>;
  VideoCodec: MaskEntry<VideoCodecName>;
  AudioCodec: MaskEntry<AudioCodecName>;
  MotionDetectionMethod: FieldEntry<number>;
  StreamingProtocol: MaskEntry<StreamingProtocolName>;
  line_counts: LineCounts;
  warnings: ExplanationWarning[];
  lines: ExplainedLine[];
}

/** What became of a system-information text, line by line, and the record it gave. */
export interface SysInfoExplanation {
  /** The document's schema version (1). */
  schemaVersion: number;
  /** The record, as parseSysInfo gives it for the same text and options. */
  record: SysInfo;
  lineCounts: LineCounts;
  warnings: ExplanationWarning[];
  lines: ExplainedLine[];
  /** The library's document, a new object each call; JSON.stringify(explanation) gives it. */
  toJSON(): SysInfoDocument;
}

/** The explanation library's document for an identification string (`kestrova map --json --explain ID`). */
export interface IdDocument {
  schema_version: number;
  supported: boolean;
  /** Present when supported. */
  FriendlyName?: string;
  reason: string;
  family: string | null;
  /** Present when not supported. */
  suggestion?: string | null;
  long_code?: { code: string; stands_for: string };
  explanation: string[];
}

/** What the library makes of an identification string, and why. */
export interface IdExplanation {
  schemaVersion: number;
  supported: boolean;
  /** The friendly name it maps to; null when not supported. */
  friendlyName: string | null;
  /** A stable code: "friendly-name", "long-code", "letter-case", "too-short", ... */
  reason: string;
  /** The device family it is or most likely meant; null when none. */
  family: string | null;
  /** For an unsupported string, the supported one most likely meant; null otherwise. */
  suggestion: string | null;
  /** The long code it begins with, and the model that code stands for; null when none. */
  longCode: { code: string; standsFor: string } | null;
  /** The decision, step by step, as sentences. */
  explanation: string[];
  /** The library's document, a new object each call; JSON.stringify(explanation) gives it. */
  toJSON(): IdDocument;
}

/**
 * What became of each line of a text, and why. The text may hold NUL bytes: the parser stops
 * at the first, and the explanation says so.
 */
export declare function explainSysInfo(text: Text, options?: Options): SysInfoExplanation;
/** What the library makes of an identification string; a NUL inside throws a TypeError. */
export declare function explainId(id: Text, options?: Options): IdExplanation;

// DeviceCounts is written once for ServerParam and SysInfo; it is no name of the API.
export {};
