// The package's calls over libzanver compiled to WebAssembly: bindLibrary
// takes the instantiated module and gives detect, convert, ZanverStream and
// the Detector and Converter beneath them. It imports nothing, so that the
// web page's worker can take the same code as a plain script.

const FLAG = { DOS_TEXT: 1, USER_CHARS: 2, FULLWIDTH_SPACE: 4, DETECT_UTF8: 8, DETECT_PLAUSIBLE: 128, DETECT_UTF16: 256 };
const DIRECTION = { COPY: 0, BIG5_TO_SJIS: 1, SJIS_TO_BIG5: 2, COPY_AS_STORED: 3 };
const RESULT = { OK: 0, OUTPUT_FULL: 1, END: 2 };
const CODE_NAMES = ["NONE", "SJIS", "BIG5"];
const REASON_NAMES = ["nothing", "byte", "utf8-bom", "utf8", "implausible", "utf16-bom", "nul-bytes", "other-code"];
// The reasons whose input the analysing modes copy byte for byte.
const AS_STORED = ["utf16-bom", "nul-bytes"];
// The bits of zanver_detection's implausible: the tests that failed.
const IMPLAUSIBLE_NAMES = ["broken-leads", "no-low-trails", "few-level1"];
// The direction for each mode, by the code detected (NONE, SJIS, BIG5), as
// the program chooses it for -a, -aj, -ab, -j and -b.
const MODES = {
  a: [DIRECTION.COPY, DIRECTION.SJIS_TO_BIG5, DIRECTION.BIG5_TO_SJIS],
  aj: [DIRECTION.COPY, DIRECTION.COPY, DIRECTION.BIG5_TO_SJIS],
  ab: [DIRECTION.COPY, DIRECTION.SJIS_TO_BIG5, DIRECTION.COPY],
  j: [DIRECTION.BIG5_TO_SJIS, DIRECTION.BIG5_TO_SJIS, DIRECTION.BIG5_TO_SJIS],
  b: [DIRECTION.SJIS_TO_BIG5, DIRECTION.SJIS_TO_BIG5, DIRECTION.SJIS_TO_BIG5],
};
const DIRECTION_NAMES = ["copy", "big5-to-sjis", "sjis-to-big5", "copy-as-stored"];

// The direction of a mode for what the detector found.
function directionOf(mode, detected) {
  const analysing = mode === "a" || mode === "aj" || mode === "ab";
  if (analysing && AS_STORED.includes(detected.reason)) return DIRECTION.COPY_AS_STORED;
  return MODES[mode][CODE_NAMES.indexOf(detected.code)];
}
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

function settingsOf(options) {
  const { mode = "a", userChars = false, fullWidthSpace = false } = options || {};
  if (!Object.prototype.hasOwnProperty.call(MODES, mode)) {
    throw new RangeError("zanver: mode must be one of 'a', 'aj', 'ab', 'j', 'b', not " + JSON.stringify(mode));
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

  // The incremental detector, as the program's analysing modes run it: the
  // text rules, the UTF-8 check, the plausibility of the byte scan's
  // decision and the UTF-16 test.
  class Detector {
    constructor(flags = FLAG.DOS_TEXT | FLAG.DETECT_UTF8 | FLAG.DETECT_PLAUSIBLE | FLAG.DETECT_UTF16) {
      this.d = m._zanver_detector_new(flags);
      if (!this.d) throw new Error("zanver: no memory for a detector");
      this.answered = false;
    }

    // Gives the next bytes; true once the answer is certain (the rest
    // need not be given).
    feed(input) {
      const bytes = bytesOf(input);
      for (let at = 0; at < bytes.length && !this.answered; at += CHUNK) {
        const piece = bytes.subarray(at, at + CHUNK);
        const p = m._malloc(Math.max(1, piece.length));
        try {
          m.HEAPU8.set(piece, p);
          this.answered = m._zanver_detect_feed(this.d, p, piece.length) >= 0;
        } finally {
          m._free(p);
        }
      }
      return this.answered;
    }

    // The end of the input: { code, reason, offset, byte, scannedCode,
    // implausible }; the detector is released.
    finish() {
      m._zanver_detect_finish(this.d);
      const r = m._malloc(DETECTION_SIZE);
      try {
        m._zanver_detector_result(this.d, r);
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
        m._free(r);
        this.free();
      }
    }

    free() {
      if (this.d) m._zanver_detector_free(this.d);
      this.d = 0;
    }
  }

  // One converter: push gives the output of the bytes so far, end the rest.
  class Converter {
    constructor(direction, flags) {
      this.c = m._zanver_open(direction, flags);
      if (!this.c) throw new Error("zanver: the converter could not be opened");
      this.direction = direction;
      this.ended = false; // a 0x1A has ended the input: the rest is dropped
      this.args = m._malloc(16); // in, in_left, out, out_left
      this.inPtr = m._malloc(CHUNK);
      this.outRoom = 2 * CHUNK + 64;
      this.outPtr = m._malloc(this.outRoom);
    }

    // Room for need output bytes.
    room(need) {
      if (need > this.outRoom) {
        m._free(this.outPtr);
        this.outRoom = need;
        this.outPtr = m._malloc(need);
      }
      m.HEAPU32[(this.args >> 2) + 2] = this.outPtr;
      m.HEAPU32[(this.args >> 2) + 3] = this.outRoom;
    }

    written() {
      const n = this.outRoom - m.HEAPU32[(this.args >> 2) + 3];
      return m.HEAPU8.slice(this.outPtr, this.outPtr + n);
    }

    push(input) {
      const bytes = bytesOf(input);
      const parts = [];
      for (let at = 0; at < bytes.length; at += CHUNK) {
        const piece = bytes.subarray(at, at + CHUNK);
        m.HEAPU8.set(piece, this.inPtr);
        m.HEAPU32[this.args >> 2] = this.inPtr;
        m.HEAPU32[(this.args >> 2) + 1] = piece.length;
        for (;;) {
          this.room(m._zanver_max_output(this.c, m.HEAPU32[(this.args >> 2) + 1]) >>> 0);
          const r = m._zanver_convert(this.c, this.args, this.args + 4, this.args + 8, this.args + 12);
          parts.push(this.written());
          if (r === RESULT.OUTPUT_FULL) continue;
          if (r === RESULT.END) this.ended = true;
          if (r === RESULT.OK || r === RESULT.END) break;
          throw new Error("zanver: the converter failed (" + r + ")");
        }
      }
      return joinBytes(parts);
    }

    // The end of the input: what the converter still holds.
    end() {
      const parts = [];
      for (;;) {
        this.room(Math.max(16, m._zanver_max_output(this.c, 0) >>> 0));
        const r = m._zanver_flush(this.c, this.args + 8, this.args + 12);
        parts.push(this.written());
        if (r === RESULT.OK) break;
        if (r !== RESULT.OUTPUT_FULL) throw new Error("zanver: the converter failed (" + r + ")");
      }
      return joinBytes(parts);
    }

    // { characters, converted, folded, unmapped, userDefined, invalid, lone }
    counts() {
      const p = m._malloc(8 * COUNT_FIELDS.length);
      try {
        m._zanver_get_counts(this.c, p);
        const counts = {};
        COUNT_FIELDS.forEach((name, i) => { counts[name] = u64(p + 8 * i); });
        return counts;
      } finally {
        m._free(p);
      }
    }

    free() {
      if (!this.c) return;
      m._zanver_close(this.c);
      m._free(this.args);
      m._free(this.inPtr);
      m._free(this.outPtr);
      this.c = 0;
    }
  }

  function detect(input) {
    const d = new Detector();
    d.feed(input);
    return d.finish();
  }

  function convert(input, options) {
    const bytes = bytesOf(input);
    const { mode, flags } = settingsOf(options);
    const detected = detect(bytes);
    const direction = directionOf(mode, detected);
    const c = new Converter(direction, flags);
    try {
      const output = joinBytes([c.push(bytes), c.end()]);
      return { output, counts: c.counts(), detected, direction: DIRECTION_NAMES[direction] };
    } finally {
      c.free();
    }
  }

  // A TransformStream of Uint8Array chunks: the bytes convert gives for the
  // whole input, whatever the chunks. In the analysing modes the input is
  // held until the detector has answered (at most the whole input, when no
  // byte decides); counts, detected and direction are set once the stream
  // has ended.
  class ZanverStream extends TransformStream {
    constructor(options) {
      const { mode, flags } = settingsOf(options);
      const state = { detector: new Detector(), held: [], converter: null, result: null };
      const start = (detected, controller) => {
        state.converter = new Converter(directionOf(mode, detected), flags);
        for (const chunk of state.held) put(controller, state.converter.push(chunk));
        state.held = [];
      };
      const put = (controller, bytes) => { if (bytes.length > 0) controller.enqueue(bytes); };
      // With -j and -b the detector's answer chooses nothing: it only runs
      // beside the converter, as in the program.
      const analysing = mode === "a" || mode === "aj" || mode === "ab";
      if (!analysing) state.converter = new Converter(MODES[mode][0], flags);
      super({
        transform(chunk, controller) {
          const bytes = bytesOf(chunk);
          if (state.detector && !state.detector.answered) state.detector.feed(bytes);
          if (state.converter) {
            put(controller, state.converter.push(bytes));
            return;
          }
          state.held.push(bytes.slice()); // the caller may reuse its buffer
          if (state.detector.answered) {
            state.detected = state.detector.finish();
            state.detector = null;
            start(state.detected, controller);
          }
        },
        flush(controller) {
          if (state.detector) {
            state.detected = state.detector.finish();
            state.detector = null;
          }
          if (!state.converter) start(state.detected, controller);
          put(controller, state.converter.end());
          state.result = {
            counts: state.converter.counts(),
            detected: state.detected,
            direction: DIRECTION_NAMES[state.converter.direction],
          };
          state.converter.free();
        },
      });
      this.state = state;
    }

    get counts() { return this.state.result ? this.state.result.counts : null; }
    get detected() { return this.state.result ? this.state.result.detected : null; }
    get direction() { return this.state.result ? this.state.result.direction : null; }
  }

  return { version, detect, convert, ZanverStream, Detector, Converter, FLAG, DIRECTION };
}
