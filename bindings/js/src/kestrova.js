// SPDX-License-Identifier: MIT
// kestrova: what a networked video device can do and how to address it.
//
// The API over the library's WebAssembly module, shared by the Node.js
// entry (node.js) and the browser's (browser.js). Each entry compiles
// kestrova.wasm and hands it to start() before its importers run, so every
// function here is synchronous and ready once the import has resolved.
//
// The module is the library's nine C functions and the package's three
// helpers (build/record_texts.c) over one linear memory. Texts go in as
// NUL-terminated bytes in one buffer of the text's size; after a text that
// grew the memory past KEPT_MEMORY the module is started afresh, so that
// the memory goes back. Records come back in one cleared buffer and are
// read at the C offsets of include/kestrova.h, their texts that are not
// empty listed by one call. A lookup's answer is made once for each family
// and copied for each caller.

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

let module_ = null; // the compiled kestrova.wasm, kept to start it afresh
let exports_ = null;
let memory = null;
let heap = null; // Uint8Array over the module's memory
let view = null; // DataView over the same, for the records' little-endian numbers
let words = null; // Int32Array over the same, on a little-endian machine (every usual one)
let halves = null; // Uint16Array over the same, for the lists of texts
const littleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
let input = 0; // the text buffer and its size
let inputSize = 0;
let record = 0; // one record buffer, SysInfo-sized
let scratch = 0; // 16 bytes: the friendly name, the version, the list and its count
let found = 0; // where the texts of a record that are not empty are listed (record_texts.c)
let packed = 0; // where its ASCII texts are copied, one after another
let serverParamFields = 0; // the text fields of a ServerParam, as (offset, width) pairs

// The memory the module keeps between calls. A text needs its own size in
// the module's memory, and a WebAssembly memory never shrinks: after a call
// that grew it past this, the module is started afresh and the old memory
// left to the garbage collector.
const KEPT_MEMORY = 4 << 20;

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
const FIRST_PRESET = 2 + CHANNELS;
const RTSP_ACCESS_NAME = FIRST_PRESET + CHANNELS * PRESET_SLOTS;

// What the package calls in the module: the library's functions it uses,
// its own helpers (build/record_texts.c), the allocator and the memory.
const REQUIRED_EXPORTS = ["Kestrova_EnumerateSupportingMode", "Kestrova_FreeFriendlyNameList",
  "Kestrova_GetMappingFriendlyName", "Kestrova_GetVersionInfo", "kestrova_js_parse",
  "kestrova_js_record_texts", "kestrova_js_server_param", "KestrovaExplain_SysInfo", "KestrovaExplain_Id",
  "KestrovaExplain_Free", "malloc", "free", "memory"];

function refreshViews() {
  heap = new Uint8Array(memory.buffer);
  view = new DataView(memory.buffer);
  words = new Int32Array(memory.buffer);
  halves = new Uint16Array(memory.buffer);
}

// Set when the module has stopped itself (abort, which the C++ runtime of
// the explanation engine can call): its instance is then given up.
let stopped = false;

const imports = {
  // The module tells when its memory has grown, after which views over the
  // old buffer are detached.
  env: { emscripten_notify_memory_growth: () => refreshViews() },
  // Its C runtime's exit, reached only by an abort.
  wasi_snapshot_preview1: {
    proc_exit: (status) => {
      stopped = true;
      throw new Error(`kestrova: the module stopped with status ${status}`);
    },
  },
};
const IMPORTS = new Set(["env.emscripten_notify_memory_growth", "wasi_snapshot_preview1.proc_exit"]);

/**
 * Compiles and starts kestrova.wasm. The entries call it once, at import;
 * it is not part of the package's API. It is this module's default export
 * so that the entries' `export *`, which leaves a default out, passes on
 * the named exports, the API, and it alone.
 * @param {BufferSource} bytes the file's bytes
 * @param {string} where where they were read from, for the messages
 */
export default async function start(bytes, where) {
  if (module_ !== null) return;
  // A file that is not this package's module is named as such, before the
  // engine's own words about its bytes, its imports or a missing function.
  let module;
  try {
    module = await WebAssembly.compile(bytes);
  } catch (error) {
    throw new Error(`kestrova: ${where} is not a WebAssembly module (${error.message}); install the package again`,
      { cause: error });
  }
  const names = new Set(WebAssembly.Module.exports(module).map((e) => e.name));
  const missing = REQUIRED_EXPORTS.filter((name) => !names.has(name));
  const foreign = WebAssembly.Module.imports(module)
    .filter((i) => !IMPORTS.has(`${i.module}.${i.name}`));
  if (missing.length !== 0 || foreign.length !== 0) {
    throw new Error(`kestrova: ${where} is not the module of this package` +
      (missing.length !== 0 ? ` (it lacks ${missing.join(", ")})` : ` (it imports ${foreign[0].module}.${foreign[0].name})`) +
      "; install the package again");
  }
  module_ = module;
  instantiate();
}

// A fresh instance of the module, its buffers allocated.
function instantiate() {
  const instance = new WebAssembly.Instance(module_, imports);
  exports_ = instance.exports;
  memory = exports_.memory;
  refreshViews();
  if (typeof exports_._initialize === "function") exports_._initialize();
  input = 0;
  inputSize = 0;
  familyAnswers.fill(null);
  record = exports_.malloc(SYSINFO_SIZE);
  scratch = exports_.malloc(16);
  found = exports_.malloc(4 * SYSINFO_TEXTS.length);
  packed = exports_.malloc(SYSINFO_TEXT_SIZE + 16);
  serverParamFields = fieldTable(SERVER_PARAM_TEXTS);
  if (record === 0 || scratch === 0 || found === 0 || packed === 0 || !reserveInput(4096)) {
    throw new RangeError("kestrova: out of memory at start");
  }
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

// Makes the input buffer hold at least size bytes, growing it to size
// exactly; false when the memory cannot.
function reserveInput(size) {
  if (size <= inputSize) return true;
  const next = exports_.malloc(size);
  if (next === 0) return false; // the buffer it has stays
  if (input !== 0) exports_.free(input);
  input = next;
  inputSize = size;
  return true;
}

// After a call: the module started afresh when the text grew its memory
// past what it keeps.
function giveBack() {
  if (memory.buffer.byteLength > KEPT_MEMORY) instantiate();
}

function outOfMemory(what, bytes) {
  giveBack();
  return new RangeError(`kestrova: out of memory for ${what === "id" ? "an" : "a"} ${what} of ${bytes} bytes`);
}

const encoder = new TextEncoder();

// The number of bytes of the UTF-8 form of value from unit `from` on, for a
// string that holds no lone surrogate.
function utf8Length(value, from) {
  let n = 0;
  for (let i = from; i < value.length; i++) {
    const c = value.charCodeAt(i);
    if (c < 0x80) n += 1;
    else if (c < 0x800) n += 2;
    else if (c >= 0xd800 && c <= 0xdbff) { n += 4; i++; } else n += 3;
  }
  return n;
}

// Whether a string holds a surrogate without its pair, which has no UTF-8
// form (an encoder would write U+FFFD in its place).
const wellFormed = typeof String.prototype.isWellFormed === "function"
  ? (value) => value.isWellFormed()
  : (value) => !/[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/.test(value);

// Writes a text argument as NUL-terminated bytes into the input buffer: a
// string as UTF-8, a Uint8Array as it stands. A NUL inside is refused, as
// the library would read only what comes before it, and so is a lone
// surrogate, which UTF-8 cannot hold.
function putText(value, what) {
  if (typeof value === "string") {
    const n = value.length;
    // Identification strings and names are short ASCII: copied four units
    // to a word, which costs less than an encoder call. The last word holds
    // the NUL and up to three more. When a unit is a NUL or not ASCII, the
    // general way below writes the text again, or refuses it.
    if (n < 64 && littleEndian) {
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
    if (!wellFormed(value)) throw surrogateError(what);
    // As ASCII first, into a buffer of the text's length; the rest, when a
    // character is not ASCII, after the buffer has grown to its UTF-8 size.
    if (!reserveInput(n + 1)) throw outOfMemory(what, utf8Length(value, 0));
    let { read, written } = encoder.encodeInto(value, heap.subarray(input, input + n));
    if (read < n) {
      const size = written + utf8Length(value, read);
      const before = written;
      if (size + 1 > inputSize) {
        const grown = exports_.malloc(size + 1);
        if (grown === 0) throw outOfMemory(what, size);
        heap.copyWithin(grown, input, input + before);
        exports_.free(input);
        input = grown;
        inputSize = size + 1;
      }
      written = before + encoder.encodeInto(value.slice(read), heap.subarray(input + before, input + size)).written;
    }
    heap[input + written] = 0;
    return;
  }
  if (value instanceof Uint8Array) {
    // The memory first: a text too large for it is refused as such, before
    // any of it is read.
    if (!reserveInput(value.length + 1)) throw outOfMemory(what, value.length);
    if (value.indexOf(0) !== -1) {
      giveBack();
      throw nulError(what);
    }
    heap.set(value, input);
    heap[input + value.length] = 0;
    return;
  }
  throw new TypeError(`kestrova: ${what} must be a string or a Uint8Array, not ${describe(value)}`);
}

function nulError(what) {
  return new TypeError(`kestrova: ${what} holds a NUL character, where the library would stop reading`);
}

function surrogateError(what) {
  return new TypeError(`kestrova: ${what} holds a lone surrogate (a UTF-16 unit of U+D800 to U+DFFF without ` +
    "its pair), which has no UTF-8 form");
}

function describe(value) {
  if (value === null) return "null";
  if (typeof value === "object") return value.constructor?.name ?? "an object";
  return typeof value;
}

const decoders = new Map();
// The decoders that read every ASCII byte as that character, whatever
// stands beside it (windows-1252, the ISO 8859 family, Shift_JIS, GBK, ...,
// not UTF-16 or ISO-2022-JP): an ASCII text reads the same through them as
// through UTF-8, and takes UTF-8's ways below.
const asciiDecoders = new WeakSet();
const ASCII = Uint8Array.from({ length: 127 }, (_, i) => i + 1);
const ASCII_TEXT = String.fromCharCode(...ASCII);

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
    // A byte-order mark is one of the text's characters, not a marker to drop.
    decoder = new TextDecoder(label, { ignoreBOM: true }); // RangeError for a label it does not know
    if (decoder.decode(ASCII) === ASCII_TEXT && decoder.decode(ASCII.subarray(0, 1)) === ASCII_TEXT[0]) {
      asciiDecoders.add(decoder);
    }
    decoders.set(label, decoder.encoding === "utf-8" ? null : decoder);
    decoder = decoders.get(label);
  }
  return decoder;
}

const asciiReads = (decoder) => decoder === null || asciiDecoders.has(decoder);

// Also reads the packed ASCII texts, as every ASCII-reading decoder would:
// UTF-8's is the engines' fastest.
const utf8 = new TextDecoder("utf-8", { ignoreBOM: true });

// The texts of the record at address that are not empty, as one call of
// kestrova_js_record_texts (its result `got`) listed them in the found
// buffer: the ASCII ones copied one after another into the packed buffer,
// from which they are cut after one decoding of it (a decoder call a field
// would cost far more), any other decoded alone. Calls place(index, text)
// for each, in field order. parseSysInfo reads its list the same way, in
// its own loop.
function eachText(address, table, got, decoder, place) {
  const count = got & 0xffff;
  if (count === 0) return;
  const total = got >>> 16;
  const ascii = asciiReads(decoder);
  const whole = ascii && total !== 0 ? utf8.decode(heap.subarray(packed, packed + total)) : "";
  const at = found >> 1;
  const fields = table >> 1;
  let from = 0;
  for (let j = 0; j < count; j++) {
    const i = halves[at + 2 * j];
    const n = halves[at + 2 * j + 1];
    if (n < 0x8000 && ascii) {
      place(i, whole.substring(from, from + n));
      from += n;
    } else {
      const offset = address + halves[fields + 2 * i];
      place(i, (decoder ?? utf8).decode(heap.subarray(offset, offset + (n & 0x7fff))));
    }
  }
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
  let ascii = h[a + 11] === 0 && asciiReads(decoder);
  for (let i = 0; ascii && i < 11; i++) ascii = h[a + i] !== 0 && h[a + i] < 0x80;
  if (ascii) {
    return String.fromCharCode(h[a], h[a + 1], h[a + 2], h[a + 3], h[a + 4], h[a + 5],
                               h[a + 6], h[a + 7], h[a + 8], h[a + 9], h[a + 10]);
  }
  return text(a, FRIENDLY_NAME_SIZE, decoder);
}

// The mapped name at address a (4-aligned), as the id's first 11
// characters where it is them, as it is for most ids (a substring costs
// less than a string made of the bytes); else made of its bytes.
function nameOf(id, a, decoder) {
  if (typeof id === "string" && id.length > 11 && littleEndian) {
    const w = words;
    const x = a >> 2;
    const y = input >> 2;
    // The 11 bytes equal and ASCII, and the name's 12th byte its NUL.
    if (w[x] === w[y] && w[x + 1] === w[y + 1] && w[x + 2] === (w[y + 2] & 0xffffff) &&
        ((w[y] | w[y + 1] | (w[y + 2] & 0xffffff)) & 0x80808080) === 0 && asciiReads(decoder)) {
      return id.substring(0, 11);
    }
  }
  return nameAt(a, decoder);
}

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
  const name = status === STATUS_OK ? nameOf(id, scratch, decoder) : null;
  if (inputSize > 4096) giveBack();
  if (status === STATUS_OK || status === STATUS_NOT_FOUND) return name;
  throw fail("Kestrova_GetMappingFriendlyName", status);
}

// The cameras, serial ports, inputs, outputs and codecs of a ServerParam or
// a SysInfo: six int32 in the same order in both records, from `at`.
function deviceCounts(at) {
  const videoCodec = int32(at + 16);
  const audioCodec = int32(at + 20);
  return {
    cameraNumber: int32(at),
    uartNumber: int32(at + 4),
    diNumber: int32(at + 8),
    doNumber: int32(at + 12),
    videoCodec,
    videoCodecNames: videoCodecNames(videoCodec),
    audioCodec,
    audioCodecNames: audioCodecNames(audioCodec),
  };
}

// The answer in the record, every text read with the decoder.
function readServerParam(decoder) {
  const r = record;
  const t = ["", "", "", "", "", "", "", "", "", "", "", ""];
  const got = exports_.kestrova_js_record_texts(r, serverParamFields, SERVER_PARAM_TEXTS.length, found, packed);
  eachText(r, serverParamFields, got, decoder, (i, s) => { t[i] = s; });
  return {
    name: t[0],
    ...deviceCounts(r + 40),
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
// kestrova_js_server_param reports (record_texts.c), their texts read as
// UTF-8, or NOT_ASCII for a family with a text that is not ASCII, which is
// read each time: every field but the name is the family's, so each answer
// is a copy of its family's, with the name of its own and arrays of its
// own. A family's texts are most of what an answer costs, and the families
// of a fleet are few.
const NOT_ASCII = Object.freeze({});
const familyAnswers = new Array(64).fill(null);
const notAscii = /[^\0-\x7f]/;

// Clears the record, looks the text in the input buffer up and finds the
// family of the answer, all in one call. Returns the family's answer, or
// NOT_ASCII, or null for no answer.
function lookUpFamily(functionName, byName) {
  const slot = exports_.kestrova_js_server_param(byName, input, record);
  if (slot < 0) {
    if (inputSize > 4096) giveBack();
    if (slot === STATUS_NOT_FOUND) return null;
    throw fail(functionName, slot);
  }
  const s = slot & 0xff;
  let family = familyAnswers[s];
  if (family === null || slot !== s) {
    familyAnswers[s] = null; // made again below, or on the next call if that fails
    family = readServerParam(null);
    const { name, familyValue, ...rest } = family;
    family = notAscii.test(Object.values(rest).join("")) ? NOT_ASCII : family;
    familyAnswers[s] = family;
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
  const family = lookUpFamily("Kestrova_GetParamForServer", 0);
  if (family === null) return null;
  const result = family === NOT_ASCII || !asciiReads(decoder)
    ? readServerParam(decoder) : answer(family, nameOf(id, record, decoder));
  if (inputSize > 4096) giveBack();
  return result;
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
  // A name of 11 bytes or fewer, as most asked for are, ends by byte 11.
  const result = family === NOT_ASCII || !asciiReads(decoder) ? readServerParam(decoder)
    : answer(family, heap[record + 11] === 0 ? nameAt(record, decoder) : text(record, 40, decoder));
  if (inputSize > 4096) giveBack();
  return result;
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

// A channel's preset slots, all empty.
const emptyPresets = () => ["", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""];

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
  const info = readSysInfo(decoder);
  if (inputSize > 4096) giveBack();
  return info;
}

// The record of the text in the input buffer (parsed up to its first
// NUL), its texts read with the decoder.
function readSysInfo(decoder) {
  const r = record;
  // One call clears the record, parses into it and lists its texts that
  // are not empty, most of the 339 on a device's text.
  const got = exports_.kestrova_js_parse(input, r, found, packed);
  if (got < 0) {
    if (inputSize > 4096) giveBack();
    throw fail("Kestrova_ParseSysInfo", got);
  }
  let model = "";
  let hostName = "";
  let rtspAccessName = "";
  const location = ["", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""];
  const preset = [emptyPresets(), emptyPresets(), emptyPresets(), emptyPresets(), emptyPresets(), emptyPresets(),
    emptyPresets(), emptyPresets(), emptyPresets(), emptyPresets(), emptyPresets(), emptyPresets(),
    emptyPresets(), emptyPresets(), emptyPresets(), emptyPresets()];
  // The texts as eachText() reads them, placed in the loop itself: the
  // closure and its context a call would cost more than a small text's
  // strings.
  const count = got & 0xffff;
  if (count !== 0) {
    const ascii = asciiReads(decoder);
    const total = got >>> 16;
    const whole = ascii && total !== 0 ? utf8.decode(heap.subarray(packed, packed + total)) : "";
    const h = halves;
    const at = found >> 1;
    let from = 0;
    for (let j = 0; j < count; j++) {
      const i = h[at + 2 * j];
      const n = h[at + 2 * j + 1];
      let s;
      if (n < 0x8000 && ascii) {
        s = whole.substring(from, from + n);
        from += n;
      } else {
        const offset = r + SYSINFO_TEXTS[i][0];
        s = (decoder ?? utf8).decode(heap.subarray(offset, offset + (n & 0x7fff)));
      }
      if (i >= FIRST_PRESET) {
        if (i === RTSP_ACCESS_NAME) rtspAccessName = s;
        else preset[((i - FIRST_PRESET) / PRESET_SLOTS) | 0][(i - FIRST_PRESET) % PRESET_SLOTS] = s;
      } else if (i >= 2) {
        location[i - 2] = s;
      } else if (i === 0) {
        model = s;
      } else {
        hostName = s;
      }
    }
  }
  const ptzEnabled = new Array(CHANNELS);
  for (let c = 0; c < CHANNELS; c++) ptzEnabled[c] = int32(r + 11100 + 4 * c);
  const capVersion = int32(r + 11164);
  const streamingProtocol = int32(r + 11204);
  const info = {
    model,
    hostName,
    location,
    preset,
    rtspAccessName,
    ptzEnabled,
    capVersion,
    capVersionParts: capVersion < 0 ? null : [capVersion >> 16, capVersion & 0xffff],
    event: int32(r + 11168),
    rtspPort: int32(r + 11172),
    ...deviceCounts(r + 11176),
    motionDetectionMethod: int32(r + 11200),
    streamingProtocol,
    streamingProtocolNames: streamingProtocolNames(streamingProtocol),
  };
  return info;
}

// The explanations: the explanation library's document, made in the
// module by KestrovaExplain_SysInfo or KestrovaExplain_Id, read back as
// its JSON text and parsed once into the typed members. The document
// writes the text's bytes as characters of the same numbers (U+0000 to
// U+00FF), which toJSON() keeps; the typed members that quote the text
// (a line's key, text and suggestion; an id's friendly name and
// suggestion) are decoded as the record's texts are.

const notAsciiByte = /[\x80-\xff]/;

// A string of the document that quotes the text's bytes, decoded as the
// options say; as it stands when it is ASCII and the decoder reads ASCII
// as ASCII.
function quoted(s, decoder) {
  if (typeof s !== "string" || (asciiReads(decoder) && !notAsciiByte.test(s))) return s;
  const bytes = new Uint8Array(s.length);
  for (let i = 0; i < s.length; i++) bytes[i] = s.charCodeAt(i);
  // The decoders keep a leading byte-order mark: a mark in front of a key
  // is what an explanation may be about.
  return (decoder ?? utf8).decode(bytes);
}

// Writes a text that may hold NUL bytes (the library's explanation names
// them) into the input buffer, NUL-terminated; returns its length in bytes.
function putBytes(value, what) {
  let bytes;
  if (typeof value === "string") {
    if (!wellFormed(value)) throw surrogateError(what);
    bytes = encoder.encode(value);
  } else if (value instanceof Uint8Array) {
    bytes = value;
  } else {
    throw new TypeError(`kestrova: ${what} must be a string or a Uint8Array, not ${describe(value)}`);
  }
  if (!reserveInput(bytes.length + 1)) throw outOfMemory(what, bytes.length);
  heap.set(bytes, input);
  heap[input + bytes.length] = 0;
  return bytes.length;
}

// The document that the explanation call left at scratch + 4 (its
// address) and scratch + 8 (its length), read as text and freed. A module
// that stopped during the call is started afresh, whatever it returned.
function takeDocument(functionName, status) {
  if (stopped) {
    stopped = false;
    instantiate();
    throw new Error(`kestrova: ${functionName}: the module stopped; it has been started afresh`);
  }
  if (status !== STATUS_OK) {
    if (inputSize > 4096) giveBack();
    throw fail(functionName, status);
  }
  const at = view.getUint32(scratch + 4, true);
  const length = view.getUint32(scratch + 8, true);
  const json = utf8.decode(heap.subarray(at, at + length));
  exports_.KestrovaExplain_Free(at);
  return json;
}

// An explanation call's status; an error that the module's stop threw
// through it is left to takeDocument.
function explainCall(call) {
  try {
    return call();
  } catch (error) {
    if (stopped) return STATUS_OK;
    throw error;
  }
}

/** What became of a system-information text, line by line; see kestrova.d.ts. */
class SysInfoExplanation {
  #json;
  constructor(json, record, decoder) {
    const d = JSON.parse(json);
    this.#json = json;
    this.schemaVersion = d.schema_version;
    this.record = record;
    this.lineCounts = d.line_counts;
    this.warnings = d.warnings;
    const lines = d.lines;
    for (let i = 0; i < lines.length; i++) {
      const line = lines[i];
      line.key = quoted(line.key, decoder);
      line.text = quoted(line.text, decoder);
      if (line.suggestion !== undefined) line.suggestion = quoted(line.suggestion, decoder);
    }
    this.lines = lines;
  }

  /** The library's document, a new object each call: JSON.stringify gives it. */
  toJSON() {
    return JSON.parse(this.#json);
  }
}

/** What the library makes of an identification string, and why; see kestrova.d.ts. */
class IdExplanation {
  #json;
  constructor(json, decoder) {
    const d = JSON.parse(json);
    this.#json = json;
    this.schemaVersion = d.schema_version;
    this.supported = d.supported;
    this.friendlyName = d.FriendlyName === undefined ? null : quoted(d.FriendlyName, decoder);
    this.reason = d.reason;
    this.family = d.family;
    this.suggestion = d.suggestion === undefined || d.suggestion === null ? null : quoted(d.suggestion, decoder);
    this.longCode = d.long_code === undefined ? null : { code: d.long_code.code, standsFor: d.long_code.stands_for };
    this.explanation = d.explanation;
  }

  /** The library's document, a new object each call: JSON.stringify gives it. */
  toJSON() {
    return JSON.parse(this.#json);
  }
}

/**
 * What became of each line of a system-information text (a string,
 * encoded as UTF-8, or a Uint8Array, the device's bytes as sent), and
 * why: the explanation library's document, typed, with the record that
 * parseSysInfo gives for the same text. A NUL byte is taken: the parser
 * stops at the first, and the explanation says so.
 */
export function explainSysInfo(value, options) {
  const decoder = decoderOf(options);
  const length = putBytes(value, "text");
  const json = takeDocument("KestrovaExplain_SysInfo", explainCall(() =>
    exports_.KestrovaExplain_SysInfo(input, length, scratch + 4, scratch + 8)));
  const info = readSysInfo(decoder);
  if (inputSize > 4096) giveBack();
  return new SysInfoExplanation(json, info, decoder);
}

/**
 * What the library makes of an identification string and why: whether it
 * is supported, its friendly name, the family, and for a near miss what
 * was most likely meant.
 */
export function explainId(id, options) {
  const decoder = decoderOf(options);
  putText(id, "id");
  const json = takeDocument("KestrovaExplain_Id", explainCall(() => exports_.KestrovaExplain_Id(input, scratch + 4, scratch + 8)));
  if (inputSize > 4096) giveBack();
  return new IdExplanation(json, decoder);
}
