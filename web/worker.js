// ZANVER's page worker: detects and converts one file through the library
// (WebAssembly) and the npm package's calls over it (js/zanver_api.js), in
// chunks, and previews what it wrote; the counts are the converter's. The
// file is BIG5, Shift-JIS or UTF-8, the output either code or UTF-8.
//
// It runs from a Blob that the build makes of the library (ZanverModule),
// the package's calls (bindLibrary), the display data (ZANVER_DISPLAY) and
// this file.
/* global ZanverModule, bindLibrary, ZANVER_DISPLAY */
"use strict";

const CHUNK = 1 << 20;                // input bytes per library call
const READ_AHEAD = 3;                 // chunks being read while one converts
const BLOB_PART = 16 << 20;           // output gathered into a Blob this often
const PREVIEW_BYTES = 32 << 10;       // source bytes shown at most
const PREVIEW_LINES = 600;            // source lines shown at most
const PROGRESS_MS = 50;

// The library's flags, as the package names them (set once it is bound).
let FLAG = null;
const DIR = {
  COPY: 0, TO_SJIS: 1, TO_BIG5: 2, COPY_AS_STORED: 3, BIG5_TO_UTF8: 4, SJIS_TO_UTF8: 5, UTF8_TO_SJIS: 6, UTF8_TO_BIG5: 7,
};
// The code read and the code written of a direction to or from UTF-8
// (CODE.NONE: UTF-8).
const CODE = { NONE: 0, SJIS: 1, BIG5: 2 };
const UTF8_SIDES = {
  [DIR.BIG5_TO_UTF8]: [CODE.BIG5, CODE.NONE], [DIR.SJIS_TO_UTF8]: [CODE.SJIS, CODE.NONE],
  [DIR.UTF8_TO_SJIS]: [CODE.NONE, CODE.SJIS], [DIR.UTF8_TO_BIG5]: [CODE.NONE, CODE.BIG5],
};
const REASON = { nothing: 0, byte: 1, "utf8-bom": 2, utf8: 3, implausible: 4, "utf16-bom": 5, "nul-bytes": 6, "other-code": 7 };

// What a pair is written as: the letters of the display data.
const K = { SAME: 1, FOLD: 2, MISS: 3, USER: 4, INVALID: 5, LONE: 6 };
// A unit that is a half-width katakana (alone or with its mark): its
// class plus KANA.
const KANA = 16;
const LETTER = { e: K.SAME, f: K.FOLD, m: K.MISS, u: K.USER };

// ---------------------------------------------------------------- tables

function inRanges(b, ranges) {
  for (const [lo, hi] of ranges) if (b >= lo && b <= hi) return true;
  return false;
}

// One side's characters and byte classes, and the letters of its cells.
function makeSide(leadRanges, trailRanges, rows, classRows) {
  const isLead = new Uint8Array(256);
  const isTrail = new Uint8Array(256);
  for (let b = 0; b < 256; b++) {
    isLead[b] = inRanges(b, leadRanges) ? 1 : 0;
    isTrail[b] = inRanges(b, trailRanges) ? 1 : 0;
  }
  const leads = [], trails = [];
  for (let b = 0; b < 256; b++) {
    if (isLead[b]) leads.push(b);
    if (isTrail[b]) trails.push(b);
  }
  const chars = new Map();
  leads.forEach((lead, r) => {
    Array.from(rows[r]).forEach((ch, i) => {
      if (ch !== "\0") chars.set((lead << 8) | trails[i], ch);
    });
  });
  const classes = classRows.map((letterRows) => {
    const k = new Uint8Array(65536);
    leads.forEach((lead, r) => {
      for (let t = 0; t < 256; t++) k[(lead << 8) | t] = K.INVALID;
      trails.forEach((t, i) => { k[(lead << 8) | t] = LETTER[letterRows[r][i]]; });
    });
    return k;
  });
  return { isLead, chars, classes };
}

let TABLES = null;
function tables() {
  if (TABLES) return TABLES;
  const D = ZANVER_DISPLAY;
  const big5 = makeSide([D.big5Leads], D.big5Trails, D.big5, [D.big5ToSjis, D.big5ToSjisUser]);
  const sjis = makeSide(D.sjisLeads, D.sjisTrails, D.sjis, [D.sjisToBig5]);
  // Shift-JIS to BIG5: the class each half-width katakana is written
  // with, alone and with a following mark (0: none), where the converter
  // writes them as full-width characters.
  let kana = null;
  if (D.halfWidthKana) {
    const toBig5 = sjis.classes[0];
    kana = { full: new Uint16Array(256), marked: new Uint16Array(512), cls: new Uint8Array(256), markedCls: new Uint8Array(512) };
    D.halfWidthKana.forEach((code, i) => {
      kana.full[0xA1 + i] = code;
      kana.cls[0xA1 + i] = toBig5[code];
    });
    D.markedKana.forEach((row, m) => row.forEach((code, i) => {
      if (!code) return;
      kana.marked[m * 256 + 0xA1 + i] = code;
      kana.markedCls[m * 256 + 0xA1 + i] = toBig5[code];
    }));
  }
  TABLES = { D, big5, sjis, kana };
  return TABLES;
}

// ---------------------------------------------------------------- counting

// Follows the converter's reading of the first part of the source, unit
// by unit, for the preview: [kind, code] for each unit, kind 0 for a
// single byte, -1 for a lead byte alone at the end, else the pair's class.
// The text rules are the program's: CR dropped, 0x1A ends the input.
class Units {
  constructor(side, classes, kana, limitBytes, limitLines) {
    this.isLead = side ? side.isLead : new Uint8Array(256);
    this.classes = classes || new Uint8Array(65536);  // copying: no pairs
    this.kana = kana;                 // Shift-JIS to BIG5's kana, or null
    this.held = -1;                   // a kana waiting for the next byte
    this.lead = -1;
    this.ended = false;
    this.full = false;
    this.list = [];
    this.lines = 0;
    this.limitBytes = limitBytes;
    this.limitLines = limitLines;
  }

  // base: the offset of bytes[0] in the source.
  feed(bytes, base) {
    const isLead = this.isLead, cls = this.classes;
    let lead = this.lead;
    for (let i = 0; i < bytes.length && !this.full && !this.ended; i++) {
      const b = bytes[i];
      if (b === 0x0D) continue;
      if (b === 0x1A) { this.ended = true; break; }
      if (lead >= 0) {
        const code = (lead << 8) | b;
        this.push(cls[code], code, base + i, b === 0x0A);
        lead = -1;
        continue;
      }
      if (this.held >= 0) {
        const kana = this.kana, held = this.held;
        this.held = -1;
        const k = b === 0xDE || b === 0xDF ? kana.markedCls[(b - 0xDE) * 256 + held] : 0;
        if (k) {
          this.push(KANA + k, (held << 8) | b, base + i, false);
          continue;
        }
        this.push(KANA + kana.cls[held], held, base + i, false);
        if (this.full) break;
      }
      if (isLead[b]) {
        lead = b;
      } else if (this.kana && this.kana.cls[b]) {
        this.held = b;
      } else {
        this.push(0, b, base + i, b === 0x0A);
      }
    }
    this.lead = lead;
  }

  // The end of the input: a kana still waiting is written alone, and so is
  // a lead byte without its trail.
  finish() {
    if (this.held >= 0 && !this.full) this.list.push([KANA + this.kana.cls[this.held], this.held]);
    if (this.lead >= 0 && !this.full) this.list.push([-1, this.lead]);
    this.lead = this.held = -1;
  }

  push(kind, code, offset, lineEnd) {
    this.list.push([kind, code]);
    if (lineEnd) this.lines++;
    if (offset + 1 >= this.limitBytes || this.lines >= this.limitLines) this.full = true;
  }
}

// ---------------------------------------------------------------- preview

const NAME = { 1: "Shift-JIS", 2: "BIG5" };

function hex2(b) { return b.toString(16).toUpperCase().padStart(2, "0"); }
function hexCode(code) { return hex2(code >> 8) + " " + hex2(code & 0xFF); }

// The text of a single byte on its own system, and a kind when it needs a
// mark.
function singleText(b, side) {
  if (b === 0x0A) return ["", ""];
  if (b === 0x09) return ["\t", ""];
  if (b < 0x20) return [String.fromCharCode(0x2400 + b), "ctl"];
  if (b === 0x7F) return ["\u2421", "ctl"];
  if (b < 0x80) return [String.fromCharCode(b), ""];
  if (side === "sjis" && b >= 0xA1 && b <= 0xDF) return [String.fromCharCode(0xFF61 + b - 0xA1), ""];
  return [hex2(b), "byte"];
}

// Characters of the two bytes of a cell written on side: one code, or two
// single bytes (a few cells hold two single-byte characters).
function cellText(b1, b2, side, T) {
  const s = side === "sjis" ? T.sjis : T.big5;
  if (s.isLead[b1]) {
    const ch = s.chars.get((b1 << 8) | b2);
    return ch === undefined ? "\uFFFD" : ch;
  }
  return singleText(b1, side)[0] + singleText(b2, side)[0];
}

function pairInfo(code, side, T) {
  const D = T.D;
  const s = side === "sjis" ? T.sjis : T.big5;
  const ch = s.chars.get(code);
  let note = "";
  if (side === "sjis" && code >= D.sjisUserArea[0] && code <= D.sjisUserArea[1] && ch !== undefined) {
    note = "PC-98 user-defined character";
  } else if (side === "sjis" && code >= D.sjisBoxPieces[0] && code <= D.sjisBoxPieces[1]) {
    note = "PC-98 box piece";
  } else if (side === "big5" && code >= D.big5Extension[0] && code <= D.big5Extension[1] && ch !== undefined) {
    note = "BIG5 extension area";
  }
  // The kana of the extension area are ordinary text in a Japanese
  // result: marked lighter than the other special codes.
  const kana = note && side === "big5" && ch !== undefined && /^[\u3040-\u30FF]$/.test(ch);
  return { ch, note, kind: note === "PC-98 user-defined character" ? "user" : kana ? "kana" : note ? "special" : "" };
}

function codeLabel(side, code, ch, note) {
  return (side === "sjis" ? "Shift-JIS " : "BIG5 ") + hexCode(code) +
    (ch !== undefined ? " " + ch : " (no character)") + (note ? " [" + note + "]" : "");
}

// Lines of [source pieces, result pieces]; a piece is [text, kind, title].
class Lines {
  constructor() { this.lines = []; this.src = []; this.dst = []; }
  add(pieces, text, kind, title) {
    const last = pieces[pieces.length - 1];
    if (!kind && last && !last[1]) last[0] += text;
    else pieces.push([text, kind || "", title || ""]);
  }
  both(text, kind, title) { this.add(this.src, text, kind, title); this.add(this.dst, text, kind, title); }
  end() { this.lines.push([this.src, this.dst]); this.src = []; this.dst = []; }
  done() { if (this.src.length || this.dst.length) this.end(); return this.lines; }
}

// One character of the preview: the source src ({ text, label, kind,
// compare: the text the written character must equal }) beside the two
// bytes w written for it, with the class k of its cell. Returns 1 where
// the bytes are not what the class says, else 0.
function piece(L, k, src, w, dir, flags, T) {
  const to = dir === DIR.TO_SJIS ? "sjis" : "big5";
  if (k === K.MISS) {
    const marker = (flags & FLAG.FULLWIDTH_SPACE) ? (dir === DIR.TO_SJIS ? [0x81, 0x40] : [0xA1, 0x40]) : [0x2A, 0x2A];
    const title = src.label + " \u2192 " + (marker[0] === 0x2A ? "**" : "full-width space " + hexCode((marker[0] << 8) | marker[1])) +
      ": no counterpart in " + NAME[dir];
    L.add(L.src, src.text, "miss", title);
    L.add(L.dst, marker[0] === 0x2A ? "**" : "\u3000", "miss", title);
    return w[0] !== marker[0] || w[1] !== marker[1] ? 1 : 0;
  }
  const dstCode = (w[0] << 8) | w[1];
  const dstPair = (to === "sjis" ? T.sjis : T.big5).isLead[w[0]];
  const dst = dstPair ? pairInfo(dstCode, to, T) : { ch: undefined, note: "", kind: "" };
  const dstText = cellText(w[0], w[1], to, T);
  const dstLabel = dstPair ? codeLabel(to, dstCode, dst.ch, dst.note) : "bytes " + hexCode(dstCode) + " " + dstText;
  const mark = k === K.FOLD ? "fold" : (src.kind === "user" || dst.kind === "user") ? "user"
    : (src.kind || dst.kind) ? "special" : "";
  const title = mark
    ? src.label + " \u2192 " + dstLabel + (k === K.FOLD ? ": folded to another character" : "") : "";
  const both = mark === "fold" || mark === "user";
  L.add(L.src, src.text, both ? mark : src.kind, title);
  L.add(L.dst, dstText, both ? mark : dst.kind, title);
  const same = (k === K.SAME || k === K.USER);
  return same && dstText.normalize("NFC") !== src.compare.normalize("NFC") ? 1 : 0;
}

// The preview of a conversion: each recorded unit beside the bytes the
// library wrote for it, which are read from out (the first output bytes).
function conversionPreview(units, out, outLen, dir, flags, T) {
  const from = dir === DIR.TO_SJIS ? "big5" : "sjis";
  const to = dir === DIR.TO_SJIS ? "sjis" : "big5";
  const L = new Lines();
  let o = 0, mismatch = 0;
  const take = (n) => {
    if (o + n > outLen) { mismatch++; o = outLen; return null; }
    const bytes = out.subarray(o, o + n);
    o += n;
    return bytes;
  };
  for (const [kind, code] of units) {
    if (kind === 0 || kind === -1) {             // a single byte, or a lone lead
      const b = code;
      const w = take(b === 0x0A ? 2 : 1);
      if (w === null) break;
      if (b === 0x0A) {
        if (w[0] !== 0x0D || w[1] !== 0x0A) mismatch++;
        L.end();
        continue;
      }
      if (w[0] !== b) mismatch++;
      if (kind === -1) {
        L.both(hex2(b), "byte", "lead byte " + hex2(b) + " at the end of the input, written alone");
        continue;
      }
      const [text, k] = singleText(b, from);
      const [outText, outK] = singleText(b, to);
      L.add(L.src, text, k, k ? "byte " + hex2(b) : "");
      L.add(L.dst, outText, outK, outK ? "byte " + hex2(b) + ", copied" : "");
      continue;
    }
    const lead = code >> 8, trail = code & 0xFF;
    if (kind >= KANA) {                          // written as a full-width kana
      const w = take(2);
      if (w === null) break;
      const bytes = code > 0xFF ? [lead, trail] : [code];
      const text = bytes.map((b) => singleText(b, "sjis")[0]).join("");
      const full = code > 0xFF ? T.kana.marked[(trail - 0xDE) * 256 + lead] : T.kana.full[code];
      const label = "Shift-JIS " + bytes.map(hex2).join(" ") + " " + text + " (half-width katakana, as " +
        hexCode(full) + " " + T.sjis.chars.get(full) + ")";
      mismatch += piece(L, kind - KANA, { text, label, kind: "", compare: T.sjis.chars.get(full) }, w, dir, flags, T);
      continue;
    }
    if (kind === K.INVALID) {                    // copied as it stands
      const w = take(trail === 0x0A ? 3 : 2);
      if (w === null) break;
      if (w[0] !== lead) mismatch++;
      const title = "byte " + hex2(lead) + " and a byte " + hex2(trail) +
        " that cannot follow it: both copied";
      L.both(hex2(lead), "invalid", title);
      if (trail === 0x0A) L.end();
      else L.both(singleText(trail, from)[0], "", "");
      continue;
    }
    const w = take(2);
    if (w === null) break;
    const src = pairInfo(code, from, T);
    const text = src.ch === undefined ? "\uFFFD" : src.ch;
    mismatch += piece(L, kind, { text, label: codeLabel(from, code, src.ch, src.note), kind: src.kind, compare: text },
      w, dir, flags, T);
  }
  return { lines: L.done(), mismatch };
}

// The lines of bytes read as code (or as UTF-8, or byte by byte), each a
// list of pieces, as the text rules read them (CR dropped, the end at
// 0x1A).
function sideLines(bytes, code, utf8) {
  const L = new Lines();
  let end = bytes.indexOf(0x1A);
  if (end < 0) end = bytes.length;
  if (utf8) {
    const text = new TextDecoder("utf-8").decode(bytes.subarray(0, end)).replace(/\r/g, "").replace(/^\uFEFF/, "");
    text.split("\n").slice(0, PREVIEW_LINES).forEach((line, i, all) => {
      L.add(L.src, line, "", "");
      if (i < all.length - 1) L.end();
    });
    return L.done().map(([src]) => src);
  }
  const T = tables();
  const side = code === CODE.SJIS ? "sjis" : code === CODE.BIG5 ? "big5" : null;
  const s = side ? T[side] : null;
  for (let i = 0; i < end && L.lines.length < PREVIEW_LINES; i++) {
    const b = bytes[i];
    if (b === 0x0D) continue;
    if (b === 0x0A) { L.end(); continue; }
    let j = i + 1;
    while (j < end && bytes[j] === 0x0D) j++;
    if (s && s.isLead[b] && j < end) {
      const t = bytes[j];
      const p = pairInfo((b << 8) | t, side, T);
      const cls = s.classes[0][(b << 8) | t];
      if (cls !== K.INVALID && p.ch !== undefined) {
        L.add(L.src, p.ch, p.kind, p.kind ? codeLabel(side, (b << 8) | t, p.ch, p.note) : "");
        i = j;
        continue;
      }
    }
    const [text, k] = singleText(b, side || "none");
    L.add(L.src, text, k, k ? "byte " + hex2(b) : "");
  }
  return L.done().map(([src]) => src);
}

// The preview of a copy: the source as the code it was found to be (or as
// UTF-8, or byte by byte), the same on both sides.
function copyPreview(bytes, code, utf8) {
  return { lines: sideLines(bytes, code, utf8).map((line) => [line, line]), mismatch: 0 };
}

// The preview of a conversion into UTF-8 or out of it: the first source
// bytes read as their code beside the first output bytes read as theirs,
// line by line, as far as both go (a line cut by the end of what was
// kept, srcCut or outCut, left out).
function utf8Preview(src, srcCut, out, outCut, dir) {
  const [from, to] = UTF8_SIDES[dir];
  const left = sideLines(src, from, from === CODE.NONE);
  const right = sideLines(out, to, to === CODE.NONE);
  const n = Math.max(0, Math.min(left.length - (srcCut ? 1 : 0), right.length - (outCut ? 1 : 0)));
  return { lines: left.slice(0, n).map((line, i) => [line, right[i]]), mismatch: 0 };
}

// ---------------------------------------------------------------- library

let LIB = null;
function library() {
  if (!LIB) {
    LIB = ZanverModule().then(bindLibrary).then((z) => {
      FLAG = z.FLAG;
      return z;
    });
  }
  return LIB;
}

async function readChunk(file, offset) {
  return new Uint8Array(await file.slice(offset, Math.min(file.size, offset + CHUNK)).arrayBuffer());
}

function progressReporter(total) {
  let last = 0;
  return (phase, done, force) => {
    const now = Date.now();
    if (!force && now - last < PROGRESS_MS) return;
    last = now;
    postMessage({ type: "progress", phase, done, total });
  };
}

// What the detector found: as the package gives it (found, for the
// library's choice of direction) and in the page's numbers (detected).
async function detect(z, file, report) {
  // As the program's analysing modes detect.
  const det = new z.Detector(FLAG.DOS_TEXT | FLAG.DETECT_UTF8 | FLAG.DETECT_PLAUSIBLE | FLAG.DETECT_UTF16);
  try {
    for (let off = 0; off < file.size && !det.answered; off += CHUNK) {
      const bytes = await readChunk(file, off);
      det.feed(bytes);
      report("detect", off + bytes.length);
    }
    const r = det.finish();
    return {
      found: r,
      code: CODE[r.code],
      reason: REASON[r.reason],
      offset: r.offset === null ? 0 : r.offset,
      byte: r.byte === null ? -1 : r.byte,
      scanned: r.scannedCode === null ? CODE.NONE : CODE[r.scannedCode],
      implausible: r.implausible,
    };
  } finally {
    det.free();
  }
}

// Converts the whole file; returns the output as a Blob, its size, its
// first bytes and the converter's counts. The next chunks are read while
// this one is converted.
async function convert(z, file, dir, flags, units, report, times) {
  const conv = new z.Converter(dir, flags);
  const head = new Uint8Array(2 * PREVIEW_BYTES + 16);
  let headLen = 0, outSize = 0, pendingSize = 0;
  const parts = [], pending = [];
  const emit = (bytes) => {
    const n = bytes.length;
    if (n === 0) return;
    if (headLen < head.length) {
      const k = Math.min(n, head.length - headLen);
      head.set(bytes.subarray(0, k), headLen);
      headLen += k;
    }
    pending.push(bytes);
    pendingSize += n;
    outSize += n;
    if (pendingSize >= BLOB_PART) {
      parts.push(new Blob(pending));
      pending.length = 0;
      pendingSize = 0;
    }
  };
  try {
    const reading = [];
    for (let ahead = 0; ahead < READ_AHEAD && ahead * CHUNK < file.size; ahead++) {
      reading.push(readChunk(file, ahead * CHUNK));
    }
    for (let off = 0; off < file.size && !conv.ended; off += CHUNK) {
      let t = performance.now();
      const bytes = await reading.shift();
      const next = off + READ_AHEAD * CHUNK;
      if (next < file.size) reading.push(readChunk(file, next));
      times.read += performance.now() - t;
      t = performance.now();
      if (!units.full && !units.ended) units.feed(bytes, off);
      times.count += performance.now() - t;
      t = performance.now();
      emit(conv.push(bytes));
      times.convert += performance.now() - t;
      report("convert", off + bytes.length);
    }
    emit(conv.end());
    const n = conv.counts();
    units.finish();
    if (pending.length) parts.push(new Blob(pending));
    return {
      blob: new Blob(parts, { type: "application/octet-stream" }),
      outSize,
      head: head.subarray(0, headLen),
      counts: {
        converted: n.converted,
        user: n.userDefined,
        folded: n.folded,
        missing: n.unmapped,
        invalid: n.invalid,
        lone: n.lone,
      },
    };
  } finally {
    conv.free();
  }
}

async function run(job) {
  const t0 = performance.now();
  const z = await library();
  const T = tables();
  const { file, mode } = job;
  const report = progressReporter(file.size);
  const { found, ...detected } = await detect(z, file, report);
  // The direction a mode takes for what was detected: the library's table,
  // the program's.
  const dir = z.directionFor(mode, found, job.utf8);
  const flags = FLAG.DOS_TEXT | (job.user ? FLAG.USER_CHARS : 0) | (job.space ? FLAG.FULLWIDTH_SPACE : 0);
  const side = dir === DIR.TO_SJIS ? T.big5 : dir === DIR.TO_BIG5 ? T.sjis : null;
  const classes = dir === DIR.TO_SJIS ? T.big5.classes[job.user ? 1 : 0] : dir === DIR.TO_BIG5 ? T.sjis.classes[0] : null;
  const kana = dir === DIR.TO_BIG5 ? T.kana : null;
  const units = new Units(side, classes, kana, PREVIEW_BYTES, PREVIEW_LINES);
  const times = { read: 0, convert: 0, count: 0 };
  const out = await convert(z, file, dir, flags, units, report, times);
  report("preview", file.size, true);
  let preview;
  const copy = dir === DIR.COPY || dir === DIR.COPY_AS_STORED;
  const byText = copy || UTF8_SIDES[dir] !== undefined;
  if (byText) {
    const src = new Uint8Array(await file.slice(0, Math.min(file.size, PREVIEW_BYTES)).arrayBuffer());
    preview = copy ? copyPreview(src, detected.code, detected.reason === REASON["utf8-bom"] || detected.reason === REASON.utf8)
      : utf8Preview(src, file.size > src.length, out.head, out.outSize > out.head.length, dir);
  } else {
    preview = conversionPreview(units.list, out.head, out.head.length, dir, flags, T);
  }
  return {
    type: "done",
    detected,
    direction: dir,
    blob: out.blob,
    inSize: file.size,
    outSize: out.outSize,
    counts: out.counts,
    preview: {
      lines: preview.lines,
      mismatch: preview.mismatch,
      truncated: byText ? file.size > PREVIEW_BYTES : units.full,
    },
    ms: performance.now() - t0,
    times,
  };
}

self.onmessage = (e) => {
  run(e.data).then(
    (result) => postMessage(result),
    (err) => postMessage({ type: "error", message: String(err && err.message || err) }));
};
