// The package's calls over libzanver compiled to WebAssembly: bindLibrary
// takes the instantiated module and gives detect, convert, decode, encode,
// their streams and the Detector and Converter beneath them. It imports nothing, so that the
// web page's worker can take the same code as a plain script.

const FLAG = {
  DOS_TEXT: 1, USER_CHARS: 2, FULLWIDTH_SPACE: 4, DETECT_UTF8: 8, DETECT_PLAUSIBLE: 128, DETECT_UTF16: 256, WRITE_UTF8: 512,
};
const DIRECTION = {
  COPY: 0, BIG5_TO_SJIS: 1, SJIS_TO_BIG5: 2, COPY_AS_STORED: 3,
  BIG5_TO_UTF8: 4, SJIS_TO_UTF8: 5, UTF8_TO_SJIS: 6, UTF8_TO_BIG5: 7,
};
// zanver_result: a negative status is a failure.
const RESULT = { OK: 0, OUTPUT_FULL: 1, END: 2, NEED_INPUT: 4, INVALID: -1, NO_MEMORY: -2 };
const CODE_NAMES = ["NONE", "SJIS", "BIG5"];
// The names of zanver_reason's values, in their order: the one table of
// them (a value past its end is named "reason <n>").
const REASON_NAMES = ["nothing", "byte", "utf8-bom", "utf8", "implausible", "utf16-bom", "nul-bytes", "other-code"];
// The bits of zanver_detection's implausible: the tests that failed.
const IMPLAUSIBLE_NAMES = ["broken-leads", "no-low-trails", "few-level1", "many-low-trails"];
// The program's modes, as zanver_mode numbers them; the library's
// zanver_direction_for_mode gives each one's direction for what was
// detected (and -w, writeUtf8).
const MODES = { a: 1, aj: 2, ab: 3, j: 4, b: 5, wj: 6, wb: 7 };
const DIRECTION_NAMES = ["copy", "big5-to-sjis", "sjis-to-big5", "copy-as-stored",
  "big5-to-utf8", "sjis-to-utf8", "utf8-to-sjis", "utf8-to-big5"];
// The options convert, ZanverStream and createConvertStream take, and the
// flags among them.
const OPTION_NAMES = ["mode", "userChars", "fullWidthSpace", "writeUtf8"];
const SWITCHES = ["userChars", "fullWidthSpace", "writeUtf8"];
// decode's and encode's options: what is read (the mode of -w with it),
// what is written (-wj, -wb), and the two flags.
const FROM = { detect: "a", "detect-big5": "aj", "detect-sjis": "ab", big5: "j", sjis: "b" };
const TO = { sjis: "wj", big5: "wb" };
const DECODE_OPTIONS = ["from", "userChars", "fullWidthSpace"];
const ENCODE_OPTIONS = ["to", "userChars", "fullWidthSpace"];
// What a conversion starts from before anything is detected.
const NOTHING_FOUND = { code: "NONE", reason: "nothing" };
// Input bytes given to the library at a time.
const CHUNK = 1 << 18;
// zanver_detection: code, reason (int32 each), byte_offset (uint64),
// byte_value, scanned_code (int32 each), implausible (uint32), 4 bytes of
// padding; zanver_counts: seven uint64.
const DETECTION_SIZE = 32;
const COUNT_FIELDS = ["characters", "converted", "folded", "unmapped", "userDefined", "invalid", "lone"];

function bytesOf(input) {
  if (input instanceof Uint8Array) return input;
  if (input instanceof ArrayBuffer) return new Uint8Array(input);
  if (ArrayBuffer.isView(input)) return new Uint8Array(input.buffer, input.byteOffset, input.byteLength);
  throw new TypeError("zanver: the input must be a Uint8Array, an ArrayBuffer or a view of one");
}

// A TypeError with the code Node's own calls give for the same misuse.
function argumentError(code, message) {
  const e = new TypeError("zanver: " + message);
  e.code = code;
  return e;
}

function describe(value) {
  if (typeof value === "string") return JSON.stringify(value);
  if (Array.isArray(value)) return "an array";
  return typeof value === "object" ? String(value) : typeof value + " " + String(value);
}

const has = (table, key) => typeof key === "string" && Object.prototype.hasOwnProperty.call(table, key);

// The options as given, checked: an object of the keys names lists (or
// nothing), each flag among them true or false, and the choice (mode,
// from or to) one of the table's keys. Anything else is refused, so that
// a misspelt key or a mode given alone is never read as the default.
function checkedOptions(options, names, choice, table, example) {
  if (options === undefined || options === null) options = {};
  if (typeof options !== "object" || Array.isArray(options)) {
    throw argumentError("ERR_INVALID_ARG_TYPE", "the options must be an object such as " + example + ", not " + describe(options));
  }
  for (const key of Object.keys(options)) {
    if (!names.includes(key)) {
      throw argumentError("ERR_INVALID_ARG_VALUE", "unknown option " + JSON.stringify(key) + " (the options are " + names.join(", ") + ")");
    }
  }
  for (const key of SWITCHES) {
    if (options[key] !== undefined && typeof options[key] !== "boolean") {
      throw argumentError("ERR_INVALID_ARG_TYPE", key + " must be true or false, not " + describe(options[key]));
    }
  }
  if (options[choice] !== undefined && !has(table, options[choice])) {
    throw argumentError("ERR_INVALID_ARG_VALUE", choice + " must be one of " +
      Object.keys(table).map((k) => JSON.stringify(k)).join(", ") + ", not " + describe(options[choice]));
  }
  return options;
}

// The mode and the converter's flags of convert's options, and -w.
function settingsOf(options) {
  const { mode = "a", userChars = false, fullWidthSpace = false, writeUtf8 = false } =
    checkedOptions(options, OPTION_NAMES, "mode", MODES, "{ mode: \"j\" }");
  const flags = FLAG.DOS_TEXT | (userChars ? FLAG.USER_CHARS : 0) | (fullWidthSpace ? FLAG.FULLWIDTH_SPACE : 0);
  return { mode, flags, writeUtf8 };
}

// convert's options for decode's: the mode of `zanver -w`.
function decodeSettings(options) {
  const { from = "detect", userChars = false, fullWidthSpace = false } =
    checkedOptions(options, DECODE_OPTIONS, "from", FROM, "{ from: \"big5\" }");
  return { mode: FROM[from], writeUtf8: true, userChars, fullWidthSpace };
}

// convert's options for encode's: -wj or -wb; the target has no default.
function encodeSettings(options) {
  const { to, userChars = false, fullWidthSpace = false } =
    checkedOptions(options, ENCODE_OPTIONS, "to", TO, "{ to: \"sjis\" }");
  if (to === undefined) {
    throw argumentError("ERR_INVALID_ARG_VALUE", "encode needs the option to: \"sjis\" or \"big5\"");
  }
  return { mode: TO[to], userChars, fullWidthSpace };
}

// A lone surrogate: half of a pair without the other half.
const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/;
const LONE_SURROGATES = new RegExp(LONE_SURROGATE.source, "g");
const utf8Encoder = new TextEncoder();

// The UTF-8 of a string, a lone surrogate (which UTF-8 cannot hold) as the
// byte 0xFF: one ill-formed sequence, so that the converter writes it as
// one broken character, as it writes any ill-formed sequence of a file.
function utf8Of(text) {
  if (!LONE_SURROGATE.test(text)) return utf8Encoder.encode(text);
  const parts = text.split(LONE_SURROGATES).map((part) => utf8Encoder.encode(part));
  let size = parts.length - 1;
  for (const p of parts) size += p.length;
  const out = new Uint8Array(size).fill(0xFF);
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length + 1;
  }
  return out;
}

// The UTF-8 of a string given in pieces: a high surrogate that ends a
// piece waits for the next one, where its other half may be.
function utf8Pieces() {
  let held = "";
  const isHigh = (unit) => unit >= 0xD800 && unit <= 0xDBFF;
  return {
    push(piece) {
      if (typeof piece !== "string") {
        const bytes = ArrayBuffer.isView(piece) || piece instanceof ArrayBuffer;
        throw new TypeError("zanver: the text to encode must be a string, not " + (bytes ? "bytes" : describe(piece)) +
          " (UTF-8 bytes: convert with mode \"wj\" or \"wb\")");
      }
      let text = held + piece;
      held = "";
      if (text.length > 0 && isHigh(text.charCodeAt(text.length - 1))) {
        held = text.slice(-1);
        text = text.slice(0, -1);
      }
      return utf8Of(text);
    },
    end() {
      const text = held;
      held = "";
      return utf8Of(text);
    },
  };
}

// f, which destroy() releases everything of when it throws: a stream
// that met an error is never used again.
const guardedBy = (destroy, f) => (...args) => {
  try {
    return f(...args);
  } catch (e) {
    destroy();
    throw e;
  }
};

function joinBytes(parts) {
  parts = parts.filter((p) => p.length > 0);
  if (parts.length === 1) return parts[0];
  let size = 0;
  for (const p of parts) size += p.length;
  const out = new Uint8Array(size);
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

export function bindLibrary(m) {
  const version = m.UTF8ToString(m._zanver_version_string());
  // A 64-bit count at p, exact below 2^53.
  const u64 = (p) => m.HEAPU32[p >> 2] + m.HEAPU32[(p >> 2) + 1] * 4294967296;

  function allocate(size) {
    const p = m._malloc(size);
    if (!p) throw new RangeError("zanver: out of WebAssembly memory (" + size + " bytes wanted)");
    return p;
  }

  // The buffers every call shares (JavaScript runs one call at a time):
  // the four in/out values of zanver_convert (the first of them also the
  // out-parameter of the open calls and of zanver_direction_for_mode),
  // room for a zanver_detection or a zanver_counts, the input bytes of one
  // call and the output room.
  // A converter or detector owns nothing else but its state inside the
  // library.
  const scratch = { args: 0, result: 0, input: 0, output: 0, outputRoom: 0 };
  function shared() {
    if (!scratch.args) {
      const args = allocate(16 + 64);
      try {
        scratch.input = allocate(CHUNK);
      } catch (e) {
        m._free(args);
        throw e;
      }
      scratch.args = args;
      scratch.result = args + 16;
    }
    return scratch;
  }
  // Output room for at least need bytes; sets *out and *out_left.
  function outputRoom(need) {
    const s = shared();
    if (need > s.outputRoom) {
      const room = Math.max(need, 2 * CHUNK + 64);
      const p = allocate(room);
      if (s.output) m._free(s.output);
      s.output = p;
      s.outputRoom = room;
    }
    m.HEAPU32[(s.args >> 2) + 2] = s.output;
    m.HEAPU32[(s.args >> 2) + 3] = s.outputRoom;
  }
  // The bytes written into the output room since outputRoom: a view of
  // the WebAssembly's memory, good until the next call.
  const written = () => m.HEAPU8.subarray(scratch.output, scratch.output + scratch.outputRoom - m.HEAPU32[(scratch.args >> 2) + 3]);

  // Why zanver_converter_open or zanver_detector_open failed.
  function refused(status, what, kind) {
    if (status === RESULT.NO_MEMORY) return new RangeError("zanver: out of WebAssembly memory for a " + kind);
    return new RangeError("zanver: " + what + " out of range (" + m.UTF8ToString(m._zanver_status_text(status)) + ")");
  }
  // The library's open call into the shared out-parameter: the converter
  // or detector, or the error it gave.
  function open(call, kind, what, ...args) {
    const out = shared().args;
    const status = m[call](out, ...args);
    if (status !== RESULT.OK) throw refused(status, what, kind);
    return m.HEAPU32[out >> 2];
  }
  function checkFlags(flags) {
    if (!Number.isInteger(flags) || flags < 0 || flags > 0xFFFFFFFF) {
      throw new TypeError("zanver: flags must be an integer from 0 to 0xFFFFFFFF, not " + String(flags));
    }
  }

  // The safety net for a converter or detector dropped without free(): the
  // library's state is released once it is garbage collected.
  const lost = typeof FinalizationRegistry === "function" ? new FinalizationRegistry((release) => release()) : null;

  // The incremental detector, as the program's analysing modes run it: the
  // text rules, the UTF-8 check, the plausibility of the byte scan's
  // decision and the UTF-16 test.
  class Detector {
    constructor(flags = FLAG.DOS_TEXT | FLAG.DETECT_UTF8 | FLAG.DETECT_PLAUSIBLE | FLAG.DETECT_UTF16) {
      checkFlags(flags);
      const d = open("_zanver_detector_open", "detector", "flags " + flags, flags);
      this.d = d;
      this.answered = false;
      if (lost) lost.register(this, () => m._zanver_detector_close(d), this);
    }

    live(call) {
      if (!this.d) throw new Error("zanver: Detector." + call + "() after finish() or free()");
    }

    // Gives the next bytes; true once the answer is certain (the rest
    // need not be given).
    feed(input) {
      this.live("feed");
      const bytes = bytesOf(input);
      const s = shared();
      for (let at = 0; at < bytes.length && !this.answered; at += CHUNK) {
        const piece = bytes.subarray(at, at + CHUNK);
        m.HEAPU8.set(piece, s.input);
        const status = m._zanver_detector_feed(this.d, s.input, piece.length);
        if (status < 0) throw new Error("zanver: zanver_detector_feed failed (" + status + ")");
        this.answered = status === RESULT.OK;
      }
      return this.answered;
    }

    // The end of the input: { code, reason, offset, byte, scannedCode,
    // implausible }; the detector is released.
    finish() {
      this.live("finish");
      try {
        const r = shared().result;
        if (m._zanver_detector_finish(this.d) !== RESULT.OK ||
            m._zanver_detector_get(this.d, r, DETECTION_SIZE) !== 1) {
          throw new Error("zanver: the detector gave no answer");
        }
        const code = m.HEAP32[r >> 2];
        const reason = m.HEAP32[(r >> 2) + 1];
        const byte = m.HEAP32[(r >> 2) + 4];
        const scanned = m.HEAP32[(r >> 2) + 5];
        const failed = m.HEAPU32[(r >> 2) + 6];
        return {
          code: CODE_NAMES[code],
          reason: REASON_NAMES[reason] || "reason " + reason,
          offset: byte >= 0 ? u64(r + 8) : null,
          byte: byte >= 0 ? byte : null,
          scannedCode: byte >= 0 ? CODE_NAMES[scanned] : null,
          implausible: IMPLAUSIBLE_NAMES.filter((name, i) => (failed >> i) & 1),
        };
      } finally {
        this.free();
      }
    }

    // Releases the detector; once more does nothing.
    free() {
      if (!this.d) return;
      m._zanver_detector_close(this.d);
      this.d = 0;
      if (lost) lost.unregister(this);
    }
  }

  // One converter: push gives the output of the bytes so far, end the rest.
  class Converter {
    constructor(direction, flags) {
      if (!Number.isInteger(direction)) {
        throw new TypeError("zanver: the direction must be an integer (DIRECTION), not " + String(direction));
      }
      checkFlags(flags);
      const c = open("_zanver_converter_open", "converter", "direction " + direction + " or flags " + flags, direction, flags);
      this.c = c;
      this.direction = direction;
      this.flags = flags;
      this.ended = false; // a 0x1A has ended the input: the rest is dropped
      if (lost) lost.register(this, () => m._zanver_converter_close(c), this);
    }

    live(call) {
      if (!this.c) throw new Error("zanver: Converter." + call + "() after free()");
    }

    // zanver_convert or zanver_flush until it has written everything,
    // each piece of output given to put as a view of the WebAssembly's
    // memory (copied by put where it is kept).
    run(call, inputLeft, put) {
      const s = scratch;
      for (;;) {
        outputRoom(m._zanver_max_output(this.c, inputLeft ? m.HEAPU32[(s.args >> 2) + 1] : 0) >>> 0);
        const r = inputLeft ? m._zanver_convert(this.c, s.args, s.args + 4, s.args + 8, s.args + 12)
          : m._zanver_flush(this.c, s.args + 8, s.args + 12);
        put(written());
        if (r === RESULT.OUTPUT_FULL) continue;
        if (r === RESULT.END) this.ended = true;
        if (r === RESULT.OK || r === RESULT.END) return;
        throw new Error("zanver: " + call + " failed (" + r + ")");
      }
    }

    // The output of the next input bytes, each piece given to put.
    pushTo(input, put) {
      this.live("push");
      const bytes = bytesOf(input);
      const s = shared();
      for (let at = 0; at < bytes.length; at += CHUNK) {
        const piece = bytes.subarray(at, at + CHUNK);
        m.HEAPU8.set(piece, s.input);
        m.HEAPU32[s.args >> 2] = s.input;
        m.HEAPU32[(s.args >> 2) + 1] = piece.length;
        this.run("zanver_convert", true, put);
      }
    }

    push(input) {
      const parts = [];
      this.pushTo(input, (bytes) => parts.push(bytes.slice()));
      return joinBytes(parts);
    }

    // The end of the input: what the converter still holds.
    endTo(put) {
      this.live("end");
      shared();
      this.run("zanver_flush", false, put);
    }

    end() {
      const parts = [];
      this.endTo((bytes) => parts.push(bytes.slice()));
      return joinBytes(parts);
    }

    // { characters, converted, folded, unmapped, userDefined, invalid, lone }
    counts() {
      this.live("counts");
      const p = shared().result;
      if (m._zanver_converter_counts(this.c, p, 8 * COUNT_FIELDS.length) !== RESULT.OK) {
        throw new Error("zanver: this converter keeps no counts (opened with the flag 0x40)");
      }
      const counts = {};
      COUNT_FIELDS.forEach((name, i) => { counts[name] = u64(p + 8 * i); });
      return counts;
    }

    // Releases the converter; once more does nothing.
    free() {
      if (!this.c) return;
      m._zanver_converter_close(this.c);
      this.c = 0;
      if (lost) lost.unregister(this);
    }
  }

  function detect(input) {
    const d = new Detector();
    try {
      d.feed(input);
      return d.finish();
    } finally {
      d.free();
    }
  }

  // The output, gathered into one buffer as it comes.
  function gather(expected) {
    let out = new Uint8Array(Math.max(64, expected));
    let size = 0;
    return {
      put(bytes) {
        if (size + bytes.length > out.length) {
          const grown = new Uint8Array(Math.max(2 * out.length, size + bytes.length));
          grown.set(out.subarray(0, size));
          out = grown;
        }
        out.set(bytes, size);
        size += bytes.length;
      },
      bytes: () => (size * 4 < out.length * 3 ? out.slice(0, size) : out.subarray(0, size)),
    };
  }

  // The direction of a mode ("a", ...) for what was detected ({ code,
  // reason } as detect gives them) and -w, from the library's table.
  function directionFor(mode, detected, writeUtf8 = false) {
    const s = shared();
    const r = s.result;
    const code = CODE_NAMES.indexOf(detected.code);
    const named = REASON_NAMES.indexOf(detected.reason);
    m.HEAP32.fill(0, r >> 2, (r + DETECTION_SIZE) >> 2);
    m.HEAP32[r >> 2] = code;
    m.HEAP32[(r >> 2) + 1] = named >= 0 ? named : Number(String(detected.reason).replace(/^reason /, ""));
    const status = m._zanver_direction_for_mode(r, MODES[mode], writeUtf8 ? FLAG.WRITE_UTF8 : 0, s.args);
    if (status !== RESULT.OK) {
      throw new RangeError("zanver: no direction for " + JSON.stringify(detected) + " (" + m.UTF8ToString(m._zanver_status_text(status)) + ")");
    }
    return m.HEAP32[s.args >> 2];
  }

  // The direction and flags options give for what was detected ({ code,
  // reason } as detect gives them), and whether that chooses them.
  function conversionFor(options, detected) {
    const { mode, flags, writeUtf8 } = settingsOf(options);
    return { direction: directionFor(mode, detected, writeUtf8), flags, analysing: MODES[mode] <= MODES.ab };
  }

  function convert(input, options) {
    const bytes = bytesOf(input);
    settingsOf(options);
    const detected = detect(bytes);
    const { direction, flags } = conversionFor(options, detected);
    const c = new Converter(direction, flags);
    try {
      const output = gather(bytes.length + (bytes.length >> 4));
      c.pushTo(bytes, output.put);
      c.endTo(output.put);
      return { output: output.bytes(), counts: c.counts(), detected, direction: DIRECTION_NAMES[direction] };
    } finally {
      c.free();
    }
  }

  // What the streams run: write(bytes, put) and end(put) give the output
  // to put (views of the WebAssembly's memory, as Converter.pushTo gives
  // them); destroy() releases everything (after an error or a cancel;
  // end() releases it too); result is set once it has ended. In the
  // analysing modes the input is held until the detector has answered
  // (at most the whole input, when no byte decides).
  function openConversion(options) {
    const { analysing } = conversionFor(options, NOTHING_FOUND);
    const state = { detector: null, held: [], converter: null, detected: null, result: null };
    const start = (detected, put) => {
      const { direction, flags } = conversionFor(options, detected);
      state.converter = new Converter(direction, flags);
      const held = state.held;
      state.held = [];
      for (const chunk of held) state.converter.pushTo(chunk, put);
    };
    const destroy = () => {
      if (state.detector) state.detector.free();
      if (state.converter) state.converter.free();
      state.detector = null;
      state.held = [];
    };
    // With -j, -b, -wj and -wb the detector's answer chooses nothing: it
    // only runs beside the converter, for detected.
    state.detector = new Detector();
    try {
      if (!analysing) {
        const { direction, flags } = conversionFor(options, NOTHING_FOUND);
        state.converter = new Converter(direction, flags);
      }
    } catch (e) {
      destroy();
      throw e;
    }
    const guarded = (f) => guardedBy(destroy, f);
    const answer = () => {
      state.detected = state.detector.finish();
      state.detector = null;
    };
    return {
      write: guarded((chunk, put) => {
        const bytes = bytesOf(chunk);
        if (state.detector && !state.detector.answered) state.detector.feed(bytes);
        if (state.converter) {
          state.converter.pushTo(bytes, put);
          return;
        }
        state.held.push(bytes.slice()); // the caller may reuse its buffer
        if (state.detector.answered) {
          answer();
          start(state.detected, put);
        }
      }),
      end: guarded((put) => {
        if (state.detector) answer();
        if (!state.converter) start(state.detected, put);
        state.converter.endTo(put);
        state.result = {
          counts: state.converter.counts(),
          detected: state.detected,
          direction: DIRECTION_NAMES[state.converter.direction],
        };
        destroy();
      }),
      destroy,
      state,
    };
  }

  // decode's conversion: openConversion's, its UTF-8 given to put as text
  // (a character cut by the end of a piece waits for the rest). What was
  // copied is read as UTF-8 as it stands, a byte-order mark kept.
  function openDecoding(options) {
    const conversion = openConversion(decodeSettings(options));
    const decoder = new TextDecoder("utf-8", { ignoreBOM: true });
    const text = (put) => (bytes) => put(decoder.decode(bytes, { stream: true }));
    return {
      write: (chunk, put) => conversion.write(chunk, text(put)),
      end: guardedBy(conversion.destroy, (put) => {
        conversion.end(text(put));
        put(decoder.decode());
      }),
      destroy: conversion.destroy,
      state: conversion.state,
    };
  }

  // encode's conversion: pieces of text written as UTF-8 into
  // openConversion's.
  function openEncoding(options) {
    const conversion = openConversion(encodeSettings(options));
    const utf8 = utf8Pieces();
    return {
      write: guardedBy(conversion.destroy, (piece, put) => conversion.write(utf8.push(piece), put)),
      end: guardedBy(conversion.destroy, (put) => {
        conversion.write(utf8.end(), put);
        conversion.end(put);
      }),
      destroy: conversion.destroy,
      state: conversion.state,
    };
  }

  // The UTF-8 zanver -w writes, as text: convert with writeUtf8, read as
  // UTF-8 (a byte-order mark kept as U+FEFF).
  function decode(input, options) {
    const { output } = convert(input, decodeSettings(options));
    return new TextDecoder("utf-8", { ignoreBOM: true }).decode(output);
  }

  // The bytes zanver -wj or -wb writes for the text's UTF-8.
  function encode(text, options) {
    const settings = encodeSettings(options);
    const utf8 = utf8Pieces();
    const bytes = joinBytes([utf8.push(text), utf8.end()]);
    const { direction, flags } = conversionFor(settings, NOTHING_FOUND);
    const c = new Converter(direction, flags);
    try {
      const output = gather(bytes.length + (bytes.length >> 2));
      c.pushTo(bytes, output.put);
      c.endTo(output.put);
      return output.bytes();
    } finally {
      c.free();
    }
  }

  // A TransformStream over a conversion (openConversion's, openDecoding's
  // or openEncoding's): what the conversion puts is enqueued (bytes copied
  // out of the WebAssembly's memory); counts, detected and direction are
  // set once it has ended. An error or a cancel releases it.
  class ConversionStream extends TransformStream {
    constructor(conversion) {
      let controller = null;
      const put = (piece) => {
        if (piece.length > 0) controller.enqueue(typeof piece === "string" ? piece : piece.slice());
      };
      super({
        start(c) { controller = c; },
        transform(chunk) { conversion.write(chunk, put); },
        flush() { conversion.end(put); },
        cancel() { conversion.destroy(); },
      });
      this.state = conversion.state;
    }

    get counts() { return this.state.result ? this.state.result.counts : null; }
    get detected() { return this.state.result ? this.state.result.detected : null; }
    get direction() { return this.state.result ? this.state.result.direction : null; }
  }

  // Uint8Array chunks to the bytes convert gives for the whole input,
  // whatever the chunks.
  class ZanverStream extends ConversionStream {
    constructor(options) { super(openConversion(options)); }
  }

  // Uint8Array chunks to the text decode gives for the whole input, as
  // TextDecoderStream gives it.
  class DecoderStream extends ConversionStream {
    constructor(options) { super(openDecoding(options)); }
  }

  // Strings to the bytes encode gives for the whole text, as
  // TextEncoderStream takes it.
  class EncoderStream extends ConversionStream {
    constructor(options) { super(openEncoding(options)); }
  }

  return {
    version, detect, convert, decode, encode, conversionFor, directionFor, openConversion, openDecoding, openEncoding,
    ZanverStream, DecoderStream, EncoderStream, Detector, Converter, FLAG, DIRECTION,
  };
}
