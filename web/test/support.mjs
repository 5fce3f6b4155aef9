// What the web tests share: the WebAssembly library as the page's worker
// loads it, the native program, and inputs made from a fixed seed.
import { createRequire } from "node:module";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

export const FLAG = { DOS_TEXT: 1, USER_CHARS: 2, FULLWIDTH_SPACE: 4, DETECT_UTF8: 8, DETECT_PLAUSIBLE: 128, DETECT_UTF16: 256 };
export const DIR = {
  COPY: 0, TO_SJIS: 1, TO_BIG5: 2, COPY_AS_STORED: 3, BIG5_TO_UTF8: 4, SJIS_TO_UTF8: 5, UTF8_TO_SJIS: 6, UTF8_TO_BIG5: 7,
};
export const CODE = { NONE: 0, SJIS: 1, BIG5: 2 };
export const REASON = { NOTHING: 0, BYTE: 1, UTF8_BOM: 2, UTF8: 3, IMPLAUSIBLE: 4, UTF16_BOM: 5, NUL_BYTES: 6, OTHER_CODE: 7 };

export const here = path.dirname(new URL(import.meta.url).pathname);
export const top = path.resolve(here, "../..");

export function need(name) {
  const value = process.env[name];
  if (!value) throw new Error("set " + name + " (see web/web.cmake)");
  return value;
}

// The library, compiled with Emscripten, with plain calls over it.
export async function loadLibrary(file) {
  const require = createRequire(import.meta.url);
  const m = await require(path.resolve(file))();
  const withBytes = (bytes, fn) => {
    const p = m._malloc(Math.max(1, bytes.length));
    m.HEAPU8.set(bytes, p);
    try { return fn(p); } finally { m._free(p); }
  };
  // A call that gives a status and the pointer it opened through an
  // out-parameter.
  const opened = (call, ...args) => {
    const out = m._malloc(4);
    try {
      const status = m[call](out, ...args);
      if (status !== 0) throw new Error(call + ": " + m.UTF8ToString(m._zanver_status_text(status)));
      return m.HEAPU32[out >> 2];
    } finally { m._free(out); }
  };
  return {
    m,
    version: () => [m._zanver_version_number(), m.UTF8ToString(m._zanver_version_string())],
    // The one-shot call: asks for the size, then converts.
    convertBuffer(dir, flags, bytes) {
      return withBytes(bytes, (p) => {
        const size = m._malloc(4);
        try {
          m.HEAPU32[size >> 2] = 0;
          const asked = m._zanver_convert_whole(dir, flags, p, bytes.length, 0, size);
          if (asked < 0) throw new Error("zanver_convert_whole: " + asked);
          const need = m.HEAPU32[size >> 2];
          // ZANVER_OUTPUT_FULL (1) unless the output is empty (ZANVER_OK, or
          // ZANVER_END when a 0x1A ended the input).
          if (need > 0 ? asked !== 1 : asked !== 0 && asked !== 2) throw new Error("zanver_convert_whole asked: " + asked);
          const out = m._malloc(Math.max(1, need));
          try {
            const r = m._zanver_convert_whole(dir, flags, p, bytes.length, out, size);
            const got = m.HEAPU32[size >> 2];
            if (r !== 0 && r !== 2) throw new Error("zanver_convert_whole: " + r);
            if (got !== need) throw new Error("size changed: " + need + " then " + got);
            return m.HEAPU8.slice(out, out + need);
          } finally { m._free(out); }
        } finally { m._free(size); }
      });
    },
    // The streaming calls: the input in the pieces given, the output
    // through a buffer of outRoom bytes.
    convertStream(dir, flags, pieces, outRoom) {
      const c = opened("_zanver_converter_open", dir, flags);
      const args = m._malloc(16);
      const out = m._malloc(outRoom);
      const result = [];
      const U32 = () => m.HEAPU32;
      const drain = () => {
        const n = outRoom - U32()[(args >> 2) + 3];
        for (let i = 0; i < n; i++) result.push(m.HEAPU8[out + i]);
        U32()[(args >> 2) + 2] = out;
        U32()[(args >> 2) + 3] = outRoom;
      };
      try {
        U32()[(args >> 2) + 2] = out;
        U32()[(args >> 2) + 3] = outRoom;
        for (const piece of pieces) {
          withBytes(piece, (p) => {
            U32()[args >> 2] = p;
            U32()[(args >> 2) + 1] = piece.length;
            for (let guard = 0; ; guard++) {
              if (guard > 4 * piece.length + 16) throw new Error("zanver_convert makes no progress");
              const r = m._zanver_convert(c, args, args + 4, args + 8, args + 12);
              drain();
              if (r === 1) continue;
              if (r !== 0 && r !== 2) throw new Error("zanver_convert: " + r);
              if (U32()[(args >> 2) + 1] !== 0) throw new Error("input left after " + r);
              break;
            }
          });
        }
        for (let guard = 0; ; guard++) {
          if (guard > 64) throw new Error("zanver_flush makes no progress");
          const r = m._zanver_flush(c, args + 8, args + 12);
          drain();
          if (r === 0) break;
          if (r !== 1) throw new Error("zanver_flush: " + r);
        }
        return Uint8Array.from(result);
      } finally {
        m._free(out);
        m._free(args);
        m._zanver_converter_close(c);
      }
    },
    // Detection fed in the pieces given: the answer and its reason.
    detect(pieces, flags) {
      const d = opened("_zanver_detector_open", flags);
      // zanver_detection: code, reason, byte_offset (64 bits), byte_value,
      // scanned_code, implausible.
      const r = m._malloc(32);
      try {
        // ZANVER_NEED_INPUT (4) until the answer is certain (ZANVER_OK).
        let status = 4;
        for (const piece of pieces) {
          status = withBytes(piece, (p) => m._zanver_detector_feed(d, p, piece.length));
          if (status < 0) throw new Error("zanver_detector_feed: " + status);
          if (status === 0) break;
        }
        if (status === 4 && m._zanver_detector_finish(d) !== 0) throw new Error("zanver_detector_finish failed");
        if (m._zanver_detector_get(d, r, 32) !== 1) throw new Error("no answer after the end");
        const at = r >> 2;
        const code = m.HEAP32[at];
        const reason = m.HEAP32[at + 1];
        const byteKnown = reason === REASON.BYTE || reason === REASON.IMPLAUSIBLE || reason === REASON.OTHER_CODE;
        return {
          code, reason,
          offset: byteKnown ? m.HEAPU32[at + 2] + m.HEAPU32[at + 3] * 4294967296 : null,
          byte: byteKnown ? m.HEAP32[at + 4] : null,
          scanned: m.HEAP32[at + 5],
          implausible: m.HEAPU32[at + 6],
        };
      } finally {
        m._free(r);
        m._zanver_detector_close(d);
      }
    },
    // The answer of the one-call detection: its code.
    detectBuffer: (bytes, flags) => withBytes(bytes, (p) => {
      const r = m._malloc(32);
      try {
        const status = m._zanver_detect_buffer(p, bytes.length, flags, r, 32);
        return status < 0 ? status : m.HEAP32[r >> 2];
      } finally { m._free(r); }
    }),
  };
}

export const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "zanver-web-"));

// The program's output file for an input file and options (-y, so no
// question), read back whole.
export function programOutput(zanver, input, options) {
  const out = path.join(tmp, "program-" + process.pid + ".out");
  fs.rmSync(out, { force: true });
  execFileSync(zanver, ["-y", ...options, input, out], { stdio: ["ignore", "ignore", "inherit"] });
  return fs.readFileSync(out);
}

// xorshift32: the same inputs on every run.
export function random(seed) {
  let x = seed >>> 0 || 1;
  return () => {
    x ^= x << 13; x >>>= 0;
    x ^= x >>> 17;
    x ^= x << 5; x >>>= 0;
    return x;
  };
}

// Bytes of every value, evenly.
export function uniformBytes(n, seed) {
  const next = random(seed);
  const b = new Uint8Array(n);
  for (let i = 0; i < n; i++) b[i] = next() & 0xFF;
  return b;
}

// Text-like bytes: ASCII words and line ends (CR LF and bare LF) between
// pairs of every lead and trail byte, with a few 0x1A-free odd bytes.
export function textLikeBytes(n, seed, leads) {
  const next = random(seed);
  const b = new Uint8Array(n);
  let i = 0;
  while (i < n) {
    const r = next() % 100;
    if (r < 45 && i + 1 < n) {
      b[i++] = leads[next() % leads.length];
      b[i++] = 0x40 + (next() % 0xBF);
    } else if (r < 85) {
      b[i++] = 0x20 + (next() % 0x5F);
    } else if (r < 92 && i + 1 < n) {
      b[i++] = 0x0D; b[i++] = 0x0A;
    } else if (r < 95) {
      b[i++] = 0x0A;
    } else {
      const v = next() & 0xFF;
      b[i++] = v === 0x1A ? 0x20 : v;
    }
  }
  return b;
}

export const BIG5_LEADS = Array.from({ length: 0xFE - 0xA1 + 1 }, (_, i) => 0xA1 + i);
export const SJIS_LEADS = [...Array.from({ length: 0x9F - 0x81 + 1 }, (_, i) => 0x81 + i),
  ...Array.from({ length: 0xEE - 0xE0 + 1 }, (_, i) => 0xE0 + i),
  ...Array.from({ length: 0xFC - 0xF0 + 1 }, (_, i) => 0xF0 + i)];

export function sameBytes(a, b) {
  return Buffer.compare(Buffer.from(a.buffer, a.byteOffset, a.length), Buffer.from(b.buffer, b.byteOffset, b.length)) === 0;
}

// Where two byte strings first differ, for a readable failure.
export function firstDifference(a, b) {
  const n = Math.min(a.length, b.length);
  for (let i = 0; i < n; i++) if (a[i] !== b[i]) return i;
  return a.length === b.length ? -1 : n;
}
