// The package's calls over libzanver compiled to WebAssembly: bindLibrary
// takes the instantiated module and gives detect, convert, ZanverStream and
// the Detector and Converter beneath them. It imports nothing, so that the
// web page's worker can take the same code as a plain script.

const FLAG = { DOS_TEXT: 1, USER_CHARS: 2, FULLWIDTH_SPACE: 4, DETECT_UTF8: 8, DETECT_PLAUSIBLE: 128, DETECT_UTF16: 256 };
const DIRECTION = { COPY: 0, BIG5_TO_SJIS: 1, SJIS_TO_BIG5: 2, COPY_AS_STORED: 3 };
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
// detected.
const MODES = { a: 1, aj: 2, ab: 3, j: 4, b: 5 };
const DIRECTION_NAMES = ["copy", "big5-to-sjis", "sjis-to-big5", "copy-as-stored"];
// The options convert, ZanverStream and createConvertStream take.
const OPTION_NAMES = ["mode", "userChars", "fullWidthSpace"];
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

// The mode and the flags of the options; anything it does not know is
// refused, so that a misspelt key or a mode given alone is never read as
// the default mode.
function settingsOf(options) {
  if (options === undefined || options === null) options = {};
  if (typeof options !== "object" || Array.isArray(options)) {
    throw argumentError("ERR_INVALID_ARG_TYPE", "the options must be an object such as { mode: \"j\" }, not " + describe(options));
  }
  for (const key of Object.keys(options)) {
    if (!OPTION_NAMES.includes(key)) {
      throw argumentError("ERR_INVALID_ARG_VALUE", "unknown option " + JSON.stringify(key) + " (the options are " + OPTION_NAMES.join(", ") + ")");
    }
  }
  const { mode = "a", userChars = false, fullWidthSpace = false } = options;
  if (!Object.prototype.hasOwnProperty.call(MODES, mode)) {
    throw argumentError("ERR_INVALID_ARG_VALUE", "mode must be one of \"a\", \"aj\", \"ab\", \"j\", \"b\", not " + describe(mode));
  }
  for (const [key, value] of [["userChars", userChars], ["fullWidthSpace", fullWidthSpace]]) {
    if (typeof value !== "boolean") {
      throw argumentError("ERR_INVALID_ARG_TYPE", key + " must be true or false, not " + describe(value));
    }
  }
  const flags = FLAG.DOS_TEXT | (userChars ? FLAG.USER_CHARS : 0) | (fullWidthSpace ? FLAG.FULLWIDTH_SPACE : 0);
  return { mode, flags };
}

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
  // reason } as detect gives them), from the library's table.
  function directionFor(mode, detected) {
    const s = shared();
    const r = s.result;
    const code = CODE_NAMES.indexOf(detected.code);
    const named = REASON_NAMES.indexOf(detected.reason);
    m.HEAP32.fill(0, r >> 2, (r + DETECTION_SIZE) >> 2);
    m.HEAP32[r >> 2] = code;
    m.HEAP32[(r >> 2) + 1] = named >= 0 ? named : Number(String(detected.reason).replace(/^reason /, ""));
    const status = m._zanver_direction_for_mode(r, MODES[mode], 0, s.args);
    if (status !== RESULT.OK) {
      throw new RangeError("zanver: no direction for " + JSON.stringify(detected) + " (" + m.UTF8ToString(m._zanver_status_text(status)) + ")");
    }
    return m.HEAP32[s.args >> 2];
  }

  // The direction and flags options give for what was detected ({ code,
  // reason } as detect gives them), and whether that chooses them.
  function conversionFor(options, detected) {
    const { mode, flags } = settingsOf(options);
    return { direction: directionFor(mode, detected), flags, analysing: MODES[mode] <= MODES.ab };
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

  // What both streams run: write(bytes, put) and end(put) give the output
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
    // With -j and -b the detector's answer chooses nothing: it only runs
    // beside the converter, as in the program.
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
    const guarded = (f) => (...args) => {
      try {
        return f(...args);
      } catch (e) {
        destroy();
        throw e;
      }
    };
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

  // A TransformStream of Uint8Array chunks: the bytes convert gives for the
  // whole input, whatever the chunks; counts, detected and direction are
  // set once the stream has ended. An error or a cancel releases it.
  class ZanverStream extends TransformStream {
    constructor(options) {
      const conversion = openConversion(options);
      let controller = null;
      const put = (bytes) => { if (bytes.length > 0) controller.enqueue(bytes.slice()); };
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

  return { version, detect, convert, conversionFor, directionFor, openConversion, ZanverStream, Detector, Converter, FLAG, DIRECTION };
}
