// SPDX-License-Identifier: MIT
// kestrova: what a networked video device can do and how to address it.
//
// The API over the library's WebAssembly module, shared by the Node.js
// entry (node.js) and the browser's (browser.js). Each entry compiles
// kestrova.wasm and hands it to start() before its importers run, so every
// function here is synchronous and ready once the import has resolved.
//
// The module is the library's nine C functions and the package's two
// helpers (build/record_texts.c) over one linear memory. Texts go in as
// NUL-terminated bytes in one buffer that grows when a text needs it;
// records come back in one cleared buffer and are read field by field at
// the C offsets of include/kestrova.h. A lookup's answer is made once for
// each family and each mapped name, and copied for each caller.

const STATUS_OK = 0;
const STATUS_NOT_FOUND = -1;
const STATUS_OUT_OF_MEMORY = -0x7ffffffe;

const SYSINFO_SIZE = 11208;
const SYSINFO_TEXT_SIZE = 11098; // the text fields, Model to RTSPAccessName
const FRIENDLY_NAME_SIZE = 12;
const FRIENDLY_NAME_BLOCK_SIZE = 20;
const CHANNELS = 16;
const PRESET_SLOTS = 20;

/** The video codec bits, under the names devices write. */
export const VideoCodec = Object.freeze({ JPEG: 1, H263: 2, MP4V: 4 });
/** The audio codec bits; they begin at 256, and 0 means no audio. */
export const AudioCodec = Object.freeze({ G722: 0x100, G729: 0x200, AAC4: 0x400, GAMR: 0x800 });
/** The streaming protocol bits, under the names devices write. */
export const StreamingProtocol = Object.freeze({
  SG_JPEG_HTTP: 1 << 0,
  MP_MJPEG_HTTP: 1 << 1,
  "3000_V_HTTP": 1 << 2,
  "3000_AV_TCP": 1 << 3,
  "3000_AV_UDP": 1 << 4,
  "6000_AV_HTTP": 1 << 5,
  "6000_AV_UDP": 1 << 6,
  "6000_TALK_HTTP": 1 << 7,
  RTSP_RTP_UDP: 1 << 8,
  RTSP_RTP_TCP: 1 << 9,
  RTSP_RTP_HTTP: 1 << 10,
  RTSP_RTP_MCAST: 1 << 11,
  RTP_MCAST: 1 << 12,
});

// The names of a mask's known bits, lowest bit first. Each mask's list is
// made once and copied for each caller, since devices of one kind send the
// same masks.
function namer(flags) {
  const entries = Object.entries(flags);
  const cache = new Map();
  return (mask) => {
    let names = cache.get(mask);
    if (names === undefined) {
      names = entries.filter(([, bit]) => (mask & bit) !== 0).map(([name]) => name);
      if (cache.size < 1024) cache.set(mask, names);
    }
    return names.slice();
  };
}
const videoCodecNames = namer(VideoCodec);
const audioCodecNames = namer(AudioCodec);
const streamingProtocolNames = namer(StreamingProtocol);

let exports_ = null;
let memory = null;
let heap = null; // Uint8Array over the module's memory
let view = null; // DataView over the same, for the records' little-endian numbers
let words = null; // Int32Array over the same, on a little-endian machine (every usual one)
let halves = null; // Uint16Array over the same, for the text lengths
const littleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
let input = 0; // the text buffer and its size
let inputSize = 0;
let record = 0; // one record buffer, SysInfo-sized
let scratch = 0; // 16 bytes: the friendly name, the version, the list and its count
let lengths = 0; // where the text lengths of a record are written (record_texts.c)
let packed = 0; // where its ASCII texts are copied, one after another
let serverParamFields = 0; // the text fields of each record, as (offset, width) pairs
let sysInfoFields = 0;

// The text fields of a ServerParam, in order: Name, the ten paths, FamilyText.
const SERVER_PARAM_TEXTS = [[0, 40], [64, 40], [104, 40], [144, 40], [184, 40], [224, 40], [264, 40],
  [304, 40], [344, 40], [384, 40], [424, 40], [468, 12]];
// The text fields of a SysInfo: Model, HostName, Location[16], Preset[16][20], RTSPAccessName.
const SYSINFO_TEXTS = [[0, 41], [41, 33]];
for (let c = 0; c < CHANNELS; c++) SYSINFO_TEXTS.push([74 + 33 * c, 33]);
for (let c = 0; c < CHANNELS; c++) {
  for (let p = 0; p < PRESET_SLOTS; p++) SYSINFO_TEXTS.push([602 + (c * PRESET_SLOTS + p) * 32, 32]);
}
SYSINFO_TEXTS.push([10842, 256]);

function refreshViews() {
  heap = new Uint8Array(memory.buffer);
  view = new DataView(memory.buffer);
  words = new Int32Array(memory.buffer);
  halves = new Uint16Array(memory.buffer);
}

/**
 * Instantiates the compiled kestrova.wasm. The entries call it once, at
 * import; it is not part of the package's API.
 * @param {WebAssembly.Module} module
 */
export async function start(module) {
  const instance = await WebAssembly.instantiate(module, {
    // The only import: the module tells when its memory has grown, after
    // which views over the old buffer are detached.
    env: { emscripten_notify_memory_growth: () => refreshViews() },
  });
  exports_ = instance.exports;
  memory = exports_.memory;
  refreshViews();
  if (typeof exports_._initialize === "function") exports_._initialize();
  record = exports_.malloc(SYSINFO_SIZE);
  scratch = exports_.malloc(16);
  lengths = exports_.malloc(2 * SYSINFO_TEXTS.length);
  packed = exports_.malloc(SYSINFO_TEXT_SIZE + 16);
  serverParamFields = fieldTable(SERVER_PARAM_TEXTS);
  sysInfoFields = fieldTable(SYSINFO_TEXTS);
  reserveInput(4096);
  if (record === 0 || scratch === 0 || lengths === 0 || packed === 0) throw new RangeError("kestrova: out of memory at start");
}

function fieldTable(fields) {
  const at = exports_.malloc(4 * fields.length);
  if (at === 0) throw new RangeError("kestrova: out of memory at start");
  fields.forEach(([offset, width], i) => {
    halves[(at >> 1) + 2 * i] = offset;
    halves[(at >> 1) + 2 * i + 1] = width;
  });
  return at;
}

function reserveInput(size) {
  if (size <= inputSize) return;
  const wanted = Math.max(size, inputSize * 2);
  const next = exports_.malloc(wanted);
  if (next === 0) throw new RangeError(`kestrova: out of memory for a text of ${size - 1} bytes`);
  if (input !== 0) exports_.free(input);
  input = next;
  inputSize = wanted;
}

const encoder = new TextEncoder();

// Writes a text argument as NUL-terminated bytes into the input buffer: a
// string as UTF-8, a Uint8Array as it stands. A NUL inside is refused, as
// the library would read only what comes before it.
function putText(value, what) {
  if (typeof value === "string") {
    const n = value.length;
    // Identification strings and names are short ASCII: copied four units
    // to a word, which costs less than an encoder call. The last word holds
    // the NUL and up to three more. When a unit is a NUL or not ASCII, the
    // general way below writes the text again, or refuses it.
    if (n < 64 && littleEndian) {
      if (inputSize < 68) reserveInput(68);
      const w = words;
      let k = input >> 2;
      let i = 0;
      let bad = 0; // a bit above 0x7f: a unit past ASCII, or a NUL (0 - 1)
      for (; i + 4 <= n; i += 4, k++) {
        const a = value.charCodeAt(i);
        const b = value.charCodeAt(i + 1);
        const c = value.charCodeAt(i + 2);
        const d = value.charCodeAt(i + 3);
        bad |= a | b | c | d | ((a - 1) | (b - 1) | (c - 1) | (d - 1));
        w[k] = a | (b << 8) | (c << 16) | (d << 24);
      }
      let last = 0;
      for (let shift = 0; i < n; i++, shift += 8) {
        const a = value.charCodeAt(i);
        bad |= a | (a - 1);
        last |= a << shift;
      }
      w[k] = last;
      if ((bad & ~0x7f) === 0) return;
    }
    if (value.indexOf("\0") !== -1) throw nulError(what);
    reserveInput(3 * n + 1);
    const { written } = encoder.encodeInto(value, heap.subarray(input, input + 3 * n));
    heap[input + written] = 0;
    return;
  }
  if (value instanceof Uint8Array) {
    if (value.indexOf(0) !== -1) throw nulError(what);
    reserveInput(value.length + 1);
    heap.set(value, input);
    heap[input + value.length] = 0;
    return;
  }
  throw new TypeError(`kestrova: ${what} must be a string or a Uint8Array, not ${describe(value)}`);
}

function nulError(what) {
  return new TypeError(`kestrova: ${what} holds a NUL character, where the library would stop reading`);
}

function describe(value) {
  if (value === null) return "null";
  if (typeof value === "object") return value.constructor?.name ?? "an object";
  return typeof value;
}

const decoders = new Map();

// The decoder of the options' encoding (UTF-8 unless one is named), or
// null for UTF-8 itself, which the readers below take a faster way.
function decoderOf(options) {
  if (options === undefined) return null;
  if (options === null || typeof options !== "object") {
    throw new TypeError(`kestrova: options must be an object, not ${describe(options)}`);
  }
  const label = options.encoding;
  if (label === undefined) return null;
  if (typeof label !== "string") {
    throw new TypeError(`kestrova: options.encoding must be a string, not ${describe(label)}`);
  }
  let decoder = decoders.get(label);
  if (decoder === undefined) {
    decoder = new TextDecoder(label); // RangeError for a label it does not know
    decoders.set(label, decoder.encoding === "utf-8" ? null : decoder);
    decoder = decoders.get(label);
  }
  return decoder;
}

const utf8 = new TextDecoder("utf-8");
// Reads only ASCII fields from its string, where every label of it agrees.
const latin1 = new TextDecoder("latin1");

// The texts of a record: one call of kestrova_js_record_texts gives where
// each ends and copies the ASCII ones one after another into the packed
// buffer, from which they are cut after one decoding of it (a decoder call
// a field would cost far more); any other is decoded alone. Returns the
// texts in the order of the table.
function texts(address, table, count, decoder) {
  const total = exports_.kestrova_js_record_texts(address, table, count, lengths, packed);
  const out = new Array(count);
  const at = lengths >> 1;
  const fields = table >> 1;
  const whole = decoder === null && total !== 0 ? latin1.decode(heap.subarray(packed, packed + total)) : "";
  let from = 0;
  for (let i = 0; i < count; i++) {
    const n = halves[at + i];
    if (n === 0) {
      out[i] = "";
    } else if (n < 0x8000 && decoder === null) {
      out[i] = whole.substring(from, from + n);
      from += n;
    } else {
      const offset = address + halves[fields + 2 * i];
      out[i] = (decoder ?? utf8).decode(heap.subarray(offset, offset + (n & 0x7fff)));
    }
  }
  return out;
}

// The text of a char[width] field at address: up to its first NUL, or its
// whole width when it holds none; bytes the encoding cannot decode become
// U+FFFD.
function text(address, width, decoder) {
  let end = address;
  const limit = address + width;
  while (end < limit && heap[end] !== 0) end++;
  return (decoder ?? utf8).decode(heap.subarray(address, end));
}

// A mapped name: 11 ASCII characters as a rule, made in one call.
function nameAt(a, decoder) {
  const h = heap;
  let ascii = h[a + 11] === 0 && decoder === null;
  for (let i = 0; ascii && i < 11; i++) ascii = h[a + i] !== 0 && h[a + i] < 0x80;
  if (ascii) {
    return String.fromCharCode(h[a], h[a + 1], h[a + 2], h[a + 3], h[a + 4], h[a + 5],
                               h[a + 6], h[a + 7], h[a + 8], h[a + 9], h[a + 10]);
  }
  return text(a, FRIENDLY_NAME_SIZE, decoder);
}

// The mapped names made so far, by their 12 bytes (11 and a NUL, or
// fewer and NULs): a direct-mapped table whose slot is found from the
// bytes' three words and holds them beside the string, which is handed out
// only when all three are equal. A string cannot be changed, so every
// caller can have the same one. Beside each name, once serverParam has
// asked for it, the answer of its family (or NO_FAMILY): the library gives
// an identification string the family of its mapped name, so a name known
// here needs no second lookup. UTF-8 only; another encoding makes its
// strings each time.
const NAME_SLOTS = 256;
const NO_FAMILY = Object.freeze({});
const nameWords = new Int32Array(3 * NAME_SLOTS);
const nameStrings = new Array(NAME_SLOTS).fill(null);
const nameFamilies = new Array(NAME_SLOTS).fill(null);

// The slot that holds the name in the 12 bytes at address (4-aligned, its
// 12th byte a NUL), made and stored there if another name held it.
function nameSlot(address) {
  const w = address >> 2;
  const a = words[w];
  const b = words[w + 1];
  const c = words[w + 2];
  const slot = Math.imul(a ^ Math.imul(b, 0x9e3779b1) ^ Math.imul(c, 0x85ebca77), 0x27d4eb2f) >>> 24;
  const k = 3 * slot;
  if (nameStrings[slot] !== null && nameWords[k] === a && nameWords[k + 1] === b && nameWords[k + 2] === c) {
    return slot;
  }
  nameStrings[slot] = null; // made again below, or on the next call if that fails
  nameFamilies[slot] = null;
  nameWords[k] = a;
  nameWords[k + 1] = b;
  nameWords[k + 2] = c;
  nameStrings[slot] = nameAt(address, null);
  return slot;
}

const cachedName = (address) => nameStrings[nameSlot(address)];

function int32(address) {
  return littleEndian ? words[address >> 2] : view.getInt32(address, true);
}

function fail(functionName, status) {
  if (status === STATUS_OUT_OF_MEMORY) return new RangeError(`kestrova: ${functionName}: out of memory`);
  return new Error(`kestrova: ${functionName} returned status ${status}`);
}

/**
 * The library's version as [major, minor, patch, build].
 * @returns {[number, number, number, number]}
 */
export function version() {
  const status = exports_.Kestrova_GetVersionInfo(scratch, scratch + 1, scratch + 2, scratch + 3);
  if (status !== STATUS_OK) throw fail("Kestrova_GetVersionInfo", status);
  return [heap[scratch], heap[scratch + 1], heap[scratch + 2], heap[scratch + 3]];
}

/**
 * The 11-character friendly name that a device's identification string
 * maps to, or null for a device the library does not support.
 */
export function friendlyName(id, options) {
  const decoder = decoderOf(options);
  putText(id, "id");
  const status = exports_.Kestrova_GetMappingFriendlyName(input, scratch);
  if (status === STATUS_OK) return decoder === null ? cachedName(scratch) : nameAt(scratch, decoder);
  if (status === STATUS_NOT_FOUND) return null;
  throw fail("Kestrova_GetMappingFriendlyName", status);
}

function readServerParam(decoder) {
  const r = record;
  const t = texts(r, serverParamFields, SERVER_PARAM_TEXTS.length, decoder);
  const videoCodec = int32(r + 56);
  const audioCodec = int32(r + 60);
  return {
    name: t[0],
    cameraNumber: int32(r + 40),
    uartNumber: int32(r + 44),
    diNumber: int32(r + 48),
    doNumber: int32(r + 52),
    videoCodec,
    videoCodecNames: videoCodecNames(videoCodec),
    audioCodec,
    audioCodecNames: audioCodecNames(audioCodec),
    videoPath: t[1],
    downstreamPath: t[2],
    upstreamPath: t[3],
    quadPath: t[4],
    cameraControlPath: t[5],
    recallPath: t[6],
    presetPath: t[7],
    getDiPath: t[8],
    setDoPath: t[9],
    sendDataPath: t[10],
    familyCode: int32(r + 464),
    familyText: t[11],
    familyValue: [int32(r + 480), int32(r + 484), int32(r + 488), int32(r + 492)],
  };
}

// The answers made so far for each family slot that
// kestrova_js_server_param reports (record_texts.c), UTF-8 only: every
// field but the name is the family's, so each answer is a copy of its
// family's, with the name of its own and arrays of its own.
const familyAnswers = new Array(64).fill(null);

// Clears the record, looks the text in the input buffer up and finds the
// family of the answer, all in one call. Returns the family's answer, or
// null for no answer.
function lookUpFamily(functionName, byName) {
  const slot = exports_.kestrova_js_server_param(byName, input, record);
  if (slot < 0) {
    if (slot === STATUS_NOT_FOUND) return null;
    throw fail(functionName, slot);
  }
  const s = slot & 0xff;
  let family = familyAnswers[s];
  if (family === null || slot !== s) {
    familyAnswers[s] = null; // made again below, or on the next call if that fails
    family = familyAnswers[s] = readServerParam(null);
  }
  return family;
}

// A copy of a short array, made as a literal where it can be, which costs
// far less than slice() for the few elements of a mask's names.
function copyOf(a) {
  switch (a.length) {
    case 0: return [];
    case 1: return [a[0]];
    case 2: return [a[0], a[1]];
    case 4: return [a[0], a[1], a[2], a[3]];
    default: return a.slice();
  }
}

// A fresh answer: the family's fields, name, and arrays of its own.
function answer(family, name) {
  return {
    name,
    cameraNumber: family.cameraNumber,
    uartNumber: family.uartNumber,
    diNumber: family.diNumber,
    doNumber: family.doNumber,
    videoCodec: family.videoCodec,
    videoCodecNames: copyOf(family.videoCodecNames),
    audioCodec: family.audioCodec,
    audioCodecNames: copyOf(family.audioCodecNames),
    videoPath: family.videoPath,
    downstreamPath: family.downstreamPath,
    upstreamPath: family.upstreamPath,
    quadPath: family.quadPath,
    cameraControlPath: family.cameraControlPath,
    recallPath: family.recallPath,
    presetPath: family.presetPath,
    getDiPath: family.getDiPath,
    setDoPath: family.setDoPath,
    sendDataPath: family.sendDataPath,
    familyCode: family.familyCode,
    familyText: family.familyText,
    familyValue: copyOf(family.familyValue),
  };
}

/**
 * The parameters of the family of the device that the identification
 * string names, `name` holding its friendly name; null for a device the
 * library does not support.
 */
export function serverParam(id, options) {
  const decoder = decoderOf(options);
  putText(id, "id");
  if (decoder !== null) {
    return lookUpFamily("Kestrova_GetParamForServer", 0) === null ? null : readServerParam(decoder);
  }
  // The mapping alone, then the answer its name has had before, if any.
  const status = exports_.Kestrova_GetMappingFriendlyName(input, scratch);
  if (status !== STATUS_OK) {
    if (status === STATUS_NOT_FOUND) return null;
    throw fail("Kestrova_GetMappingFriendlyName", status);
  }
  const n = nameSlot(scratch);
  let family = nameFamilies[n];
  if (family === null) family = nameFamilies[n] = lookUpFamily("Kestrova_GetParamForServer", 0) ?? NO_FAMILY;
  return family === NO_FAMILY ? null : answer(family, nameStrings[n]);
}

/**
 * The parameters of the family of the first friendly name that begins
 * `name` ("QN5463", "KD8101-TRIQ"), `name` itself in the result's `name`
 * (at most 39 bytes of it); null when no friendly name begins it.
 */
export function serverParamByFriendlyName(name, options) {
  const decoder = decoderOf(options);
  putText(name, "name");
  const family = lookUpFamily("Kestrova_GetParamForServerByFriendlyName", 1);
  if (family === null) return null;
  if (decoder !== null) return readServerParam(decoder);
  // A name of 11 bytes or fewer, as most asked for are, ends by byte 11.
  return answer(family, heap[record + 11] === 0 ? cachedName(record) : text(record, 40, null));
}

/**
 * Every supported friendly name, in the library's table order (91 names;
 * one of them is listed twice).
 */
export function supportedNames(options) {
  const decoder = decoderOf(options);
  const listAt = scratch + 4;
  const countAt = scratch + 8;
  view.setInt32(listAt, 0, true);
  const status = exports_.Kestrova_EnumerateSupportingMode(listAt, countAt);
  if (status !== STATUS_OK) throw fail("Kestrova_EnumerateSupportingMode", status);
  try {
    const list = view.getUint32(listAt, true);
    const count = int32(countAt);
    const names = new Array(count);
    for (let i = 0; i < count; i++) {
      names[i] = text(view.getUint32(list + 4 * i, true), FRIENDLY_NAME_BLOCK_SIZE, decoder);
    }
    return names;
  } finally {
    // The list is the library's to release, whatever happened above.
    exports_.Kestrova_FreeFriendlyNameList(listAt);
  }
}

/**
 * Parses a device's system-information text (key=value lines): a string,
 * encoded as UTF-8, or a Uint8Array, the device's bytes as sent. The
 * parser takes every text; lines it cannot use are skipped. The record is
 * cleared first, so a field the text does not set holds its default or 0
 * and "".
 */
export function parseSysInfo(value, options) {
  const decoder = decoderOf(options);
  putText(value, "text");
  const r = record;
  heap.fill(0, r, r + SYSINFO_SIZE);
  const status = exports_.Kestrova_ParseSysInfo(input, r);
  if (status !== STATUS_OK) throw fail("Kestrova_ParseSysInfo", status);
  const t = texts(r, sysInfoFields, SYSINFO_TEXTS.length, decoder);
  const location = t.slice(2, 2 + CHANNELS);
  const preset = new Array(CHANNELS);
  const ptzEnabled = new Array(CHANNELS);
  for (let c = 0; c < CHANNELS; c++) {
    const first = 2 + CHANNELS + c * PRESET_SLOTS;
    preset[c] = t.slice(first, first + PRESET_SLOTS);
    ptzEnabled[c] = int32(r + 11100 + 4 * c);
  }
  const capVersion = int32(r + 11164);
  const videoCodec = int32(r + 11192);
  const audioCodec = int32(r + 11196);
  const streamingProtocol = int32(r + 11204);
  return {
    model: t[0],
    hostName: t[1],
    location,
    preset,
    rtspAccessName: t[2 + CHANNELS + CHANNELS * PRESET_SLOTS],
    ptzEnabled,
    capVersion,
    capVersionParts: capVersion < 0 ? null : [capVersion >> 16, capVersion & 0xffff],
    event: int32(r + 11168),
    rtspPort: int32(r + 11172),
    cameraNumber: int32(r + 11176),
    uartNumber: int32(r + 11180),
    diNumber: int32(r + 11184),
    doNumber: int32(r + 11188),
    videoCodec,
    videoCodecNames: videoCodecNames(videoCodec),
    audioCodec,
    audioCodecNames: audioCodecNames(audioCodec),
    motionDetectionMethod: int32(r + 11200),
    streamingProtocol,
    streamingProtocolNames: streamingProtocolNames(streamingProtocol),
  };
}
