// The package under Node: convert gives the program's output file for
// every mode and option, ZanverStream gives convert's bytes whatever the
// chunks, detect answers as the program's detection does, and the counts
// say what was written.
//
//   ZANVER=build/zanver node --test js/test/
import test from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import { convert, detect, DIRECTION, FLAG, version, ZanverStream } from "../index.js";
import { library } from "../library.js";

const top = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");
const zanver = process.env.ZANVER;
if (!zanver) throw new Error("set ZANVER to the zanver program");
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "zanver-js-"));
process.on("exit", () => fs.rmSync(tmp, { recursive: true, force: true }));

const hex = (s) => Uint8Array.from(s.split(/\s+/).filter(Boolean).map((h) => parseInt(h, 16)));
const toHex = (bytes) => Buffer.from(bytes).toString("hex");

// xorshift32: the same bytes on every run.
function randomBytes(n, seed, pick) {
  let x = seed;
  const out = new Uint8Array(n);
  for (let i = 0; i < n; i++) {
    x ^= x << 13; x >>>= 0;
    x ^= x >>> 17;
    x ^= x << 5; x >>>= 0;
    out[i] = pick(x);
  }
  return out;
}

const utf8 = new TextEncoder().encode("plain UTF-8: \u65e5\u672c\u8a9e\r\n");
const inputs = {
  "sample-big5.txt": fs.readFileSync(path.join(top, "examples/sample-big5.txt")),
  "sample-sjis.txt": fs.readFileSync(path.join(top, "examples/sample-sjis.txt")),
  "utf-8": utf8,
  "empty": new Uint8Array(0),
  // Lead bytes, LFs and CRs among every byte value but 0x1A, then a 0x1A.
  "bytes": Uint8Array.from([...randomBytes(20000, 7, (x) => [x & 0xFF, 0x0A, 0x0D, 0xA4, 0x82, 0xEB][x % 6])]
    .filter((b) => b !== 0x1A).concat([0x1A, 0xA4, 0x40])),
  // CRs alone, in pairs and in runs at every place of a 16-byte block,
  // then a 0x1A in the middle of one.
  "crs": Uint8Array.from([...randomBytes(3000, 11, (x) => (x % 5 < 2 ? 0x0D : 0x41 + (x % 26))), 0x41, 0x1A, 0x0D, 0x42]),
  // EUC-JP kana, which the byte scan takes for BIG5: copied in the
  // analysing modes.
  "euc-jp": hex("41 0D 0A " + "A4 CE A5 C6 A5 AD A5 B9 A5 C8 A1 A2 ".repeat(12) + "0A"),
  // UTF-16 with its byte-order mark, CR LF and a 0x1A (U+4E1A): copied
  // byte for byte in the analysing modes.
  "utf-16": Uint8Array.from([0xFF, 0xFE, ...Buffer.from("\u4e1a\r\nline\n", "utf16le")]),
  // Windows Shift-JIS with IBM extension codes and a user-area code.
  "windows-sjis": hex("8E 52 FA B1 82 B3 82 F1 0A FB FC 8B B4 0A FA 40 FA 58 FC 4B F0 40 0A"),
};
for (const dir of fs.existsSync("/usr/share/vim") ? fs.readdirSync("/usr/share/vim") : []) {
  for (const name of ["tutor.zh.big5", "tutor.ja.sjis"]) {
    const file = path.join("/usr/share/vim", dir, "tutor", name);
    if (fs.existsSync(file)) inputs[name] = fs.readFileSync(file);
  }
}

// What `zanver -<mode> [-u] [-s] file` writes.
function programOutput(bytes, mode, userChars, fullWidthSpace) {
  const input = path.join(tmp, "in");
  const output = path.join(tmp, "out");
  fs.writeFileSync(input, bytes);
  fs.rmSync(output, { force: true });
  const options = ["-y", "-" + mode];
  if (userChars) options.push("-u");
  if (fullWidthSpace) options.push("-s");
  execFileSync(zanver, [...options, input, output], { stdio: ["ignore", "ignore", "inherit"] });
  return fs.readFileSync(output);
}

const SETTINGS = [];
for (const mode of ["a", "aj", "ab", "j", "b"]) {
  for (const userChars of [false, true]) {
    for (const fullWidthSpace of [false, true]) SETTINGS.push({ mode, userChars, fullWidthSpace });
  }
}

test("version: the program's", () => {
  const usage = execFileSync(zanver, ["-h"]).toString("latin1");
  assert.equal(usage.split(/[ :]/)[1], version);
  assert.match(version, /^3\.\d+\.\d+$/);
});

test("convert gives the program's output file", () => {
  for (const [name, bytes] of Object.entries(inputs)) {
    for (const s of SETTINGS) {
      const want = programOutput(bytes, s.mode, s.userChars, s.fullWidthSpace);
      const got = convert(bytes, s);
      assert.equal(toHex(got.output), toHex(want), name + " " + JSON.stringify(s));
    }
  }
  assert.equal(toHex(convert(inputs["sample-big5.txt"]).output),
    toHex(programOutput(inputs["sample-big5.txt"], "a", false, false)), "mode 'a' by default");
});

// Non-overlapping "**" in bytes.
function markers(bytes) {
  let n = 0;
  for (let i = 0; i + 1 < bytes.length; i++) {
    if (bytes[i] === 0x2A && bytes[i + 1] === 0x2A) { n++; i++; }
  }
  return n;
}

test("the counts say what was written", () => {
  for (const [name, bytes] of Object.entries(inputs)) {
    for (const mode of ["j", "b"]) {
      const { output, counts } = convert(bytes, { mode });
      assert.equal(counts.unmapped, markers(output) - markers(bytes), name + " -" + mode + ": unmapped");
    }
  }
  const c = convert(hex("41 A4 40 BB A1 A1 5F A7 41 A4 0D 0A A4"), { mode: "j" }).counts;
  assert.deepEqual(c, { characters: 7, converted: 1, folded: 2, unmapped: 1, userDefined: 0, invalid: 1, lone: 1 });
  const u = convert(hex("A7 41 A4 4E"), { mode: "j", userChars: true }).counts;
  assert.equal(u.userDefined, 2);
  assert.equal(u.converted, 2);
});

// The bytes in chunks of the sizes given, in turn, through a ZanverStream.
async function streamed(bytes, options, sizes) {
  const stream = new ZanverStream(options);
  const writer = stream.writable.getWriter();
  const reading = (async () => {
    const parts = [];
    for await (const chunk of stream.readable) {
      assert.ok(chunk instanceof Uint8Array && chunk.length > 0);
      parts.push(chunk);
    }
    return Buffer.concat(parts);
  })();
  for (let at = 0, k = 0; at < bytes.length; k++) {
    const n = sizes[k % sizes.length];
    await writer.write(bytes.slice(at, at + n));
    at += n;
  }
  await writer.close();
  return { output: await reading, counts: stream.counts, detected: stream.detected, direction: stream.direction };
}

test("ZanverStream gives convert's bytes whatever the chunks", async () => {
  const chunkings = [[1], [2], [3, 1], [7], [64, 1, 63], [4096], [1 << 20]];
  for (const [name, bytes] of Object.entries(inputs)) {
    for (const s of [{ mode: "a" }, { mode: "aj", userChars: true }, { mode: "ab", fullWidthSpace: true },
      { mode: "j", userChars: true, fullWidthSpace: true }, { mode: "b" }]) {
      const want = convert(bytes, s);
      for (const sizes of chunkings) {
        if (bytes.length > 50000 && sizes[0] < 64) continue;
        const got = await streamed(bytes, s, sizes);
        assert.equal(toHex(got.output), toHex(want.output), name + " " + JSON.stringify(s) + " in chunks of " + sizes);
        assert.deepEqual(got.counts, want.counts, name + " counts");
        assert.deepEqual(got.detected, want.detected, name + " detected");
        assert.equal(got.direction, want.direction, name + " direction");
      }
    }
  }
});

test("detect answers as the program's detection does", () => {
  const cases = [
    ["", { code: "NONE", reason: "nothing", offset: null, byte: null }],
    ["41 42 A4 40", { code: "BIG5", reason: "byte", offset: 2, byte: 0xA4 }],
    ["41 A4 40", { code: "BIG5", reason: "byte", offset: 1, byte: 0xA4 }],
    ["41 42 88 EA", { code: "SJIS", reason: "byte", offset: 2, byte: 0x88 }],
    ["41 82 A0 82 A2", { code: "SJIS", reason: "byte", offset: 1, byte: 0x82 }],
    // After a lead byte of both codes the next byte is not looked at.
    ["E0 88 E4 40", { code: "NONE", reason: "nothing", offset: null, byte: null }],
    // A CR is dropped, but counted in the offset.
    ["41 42 43 0D 0A A4 40", { code: "BIG5", reason: "byte", offset: 5, byte: 0xA4 }],
    ["1A A4 40", { code: "NONE", reason: "nothing", offset: null, byte: null }],
    ["EF BB BF A4 40", { code: "NONE", reason: "utf8-bom", offset: null, byte: null }],
  ];
  // The code a byte decided, and no failed test.
  const scanned = (want) => ({ ...want, scannedCode: want.reason === "byte" ? want.code : null, implausible: [] });
  for (const [bytes, want] of cases) {
    assert.deepEqual(detect(hex(bytes)), scanned(want), bytes);
  }
  assert.deepEqual(detect(utf8), scanned({ code: "NONE", reason: "utf8", offset: null, byte: null }));
  assert.deepEqual(detect(inputs["euc-jp"]), { code: "NONE", reason: "implausible", offset: 3, byte: 0xA4,
    scannedCode: "BIG5", implausible: ["no-low-trails"] });
  // Lead bytes followed by LFs: broken, and too many for BIG5.
  assert.deepEqual(detect(hex("A4 0A ".repeat(4) + "A4 40 ".repeat(15))), { code: "NONE", reason: "implausible",
    offset: 0, byte: 0xA4, scannedCode: "BIG5", implausible: ["broken-leads"] });
  // A half-width katakana decides BIG5, but the text is Shift-JIS.
  assert.deepEqual(detect(hex("B1 " + "88 9F E0 40 ".repeat(16))), { code: "SJIS", reason: "other-code", offset: 0,
    byte: 0xB1, scannedCode: "BIG5", implausible: ["few-level1"] });
  assert.deepEqual(detect(inputs["utf-16"]), scanned({ code: "NONE", reason: "utf16-bom", offset: null, byte: null }));
  assert.equal(detect(hex("41 00 42 00")).reason, "nul-bytes");
  for (const mode of ["a", "aj", "ab"]) {
    const got = convert(inputs["utf-16"], { mode });
    assert.equal(got.direction, "copy-as-stored");
    assert.equal(toHex(got.output), toHex(inputs["utf-16"]));
  }
  assert.equal(convert(inputs["euc-jp"]).direction, "copy");
  assert.equal(convert(inputs["windows-sjis"]).direction, "sjis-to-big5");
  // What the program then does: a copy.
  assert.equal(convert(utf8).direction, "copy");
  assert.equal(convert(inputs["sample-big5.txt"]).direction, "big5-to-sjis");
  assert.equal(convert(inputs["sample-sjis.txt"]).direction, "sjis-to-big5");
});

test("inputs and options that are not bytes or a mode are refused", () => {
  assert.throws(() => convert("text"), TypeError);
  assert.throws(() => convert(new Uint8Array(1), { mode: "x" }), TypeError);
  assert.throws(() => new ZanverStream({ mode: "-j" }), TypeError);
  // Any view of bytes will do.
  const buffer = new Uint8Array([0x20, 0xA4, 0x40, 0x20]).buffer;
  assert.equal(toHex(convert(buffer, { mode: "j" }).output), "2088ea20");
  assert.equal(toHex(convert(new DataView(buffer, 1, 2), { mode: "j" }).output), "88ea");
});

// What is not an option is refused with a TypeError that names it, as
// Node's own calls do (the code too), never read as the default mode "a",
// which would convert BIG5 to Shift-JIS when Shift-JIS to BIG5 was asked.
test("options it does not know are refused, named", () => {
  const bytes = inputs["sample-big5.txt"];
  const cases = [
    ["the mode given alone", "b", "ERR_INVALID_ARG_TYPE", /options must be an object.*"b"/],
    ["a number", 5, "ERR_INVALID_ARG_TYPE", /options must be an object.*number 5/],
    ["an array", ["b"], "ERR_INVALID_ARG_TYPE", /options must be an object.*an array/],
    ["a key in the wrong case", { Mode: "b" }, "ERR_INVALID_ARG_VALUE", /unknown option "Mode"/],
    ["a misspelt key beside a good one", { mode: "b", userchars: true }, "ERR_INVALID_ARG_VALUE", /unknown option "userchars"/],
    ["a mode with its dash", { mode: "-b" }, "ERR_INVALID_ARG_VALUE", /mode must be one of .*not "-b"/],
    ["a mode in capitals", { mode: "B" }, "ERR_INVALID_ARG_VALUE", /not "B"/],
    ["a flag that is not a boolean", { userChars: 1 }, "ERR_INVALID_ARG_TYPE", /userChars must be true or false, not number 1/],
    ["a flag as a string", { fullWidthSpace: "yes" }, "ERR_INVALID_ARG_TYPE", /fullWidthSpace must be true or false, not "yes"/],
  ];
  for (const [name, options, code, message] of cases) {
    for (const call of [() => convert(bytes, options), () => new ZanverStream(options)]) {
      assert.throws(call, (e) => e instanceof TypeError && e.code === code && message.test(e.message), name);
    }
  }
  // Nothing, undefined and null are the defaults; so is an empty object.
  const a = toHex(convert(bytes).output);
  for (const options of [undefined, null, {}, { mode: "a", userChars: false, fullWidthSpace: false }]) {
    assert.equal(toHex(convert(bytes, options).output), a, String(options));
  }
});

// The package's directions come from the library's table, the program's:
// every mode for every code, with and without -w (writeUtf8), and the
// UTF-16 reasons in the analysing modes.
test("the direction of every mode for what was detected", () => {
  const table = {
    a: { NONE: "copy", SJIS: "sjis-to-big5", BIG5: "big5-to-sjis" },
    aj: { NONE: "copy", SJIS: "copy", BIG5: "big5-to-sjis" },
    ab: { NONE: "copy", SJIS: "sjis-to-big5", BIG5: "copy" },
    j: { NONE: "big5-to-sjis", SJIS: "big5-to-sjis", BIG5: "big5-to-sjis" },
    b: { NONE: "sjis-to-big5", SJIS: "sjis-to-big5", BIG5: "sjis-to-big5" },
    wj: { NONE: "utf8-to-sjis", SJIS: "utf8-to-sjis", BIG5: "utf8-to-sjis" },
    wb: { NONE: "utf8-to-big5", SJIS: "utf8-to-big5", BIG5: "utf8-to-big5" },
  };
  const names = ["copy", "big5-to-sjis", "sjis-to-big5", "copy-as-stored",
    "big5-to-utf8", "sjis-to-utf8", "utf8-to-sjis", "utf8-to-big5"];
  const intoUtf8 = { "big5-to-sjis": "big5-to-utf8", "sjis-to-big5": "sjis-to-utf8" };
  const reasons = ["nothing", "byte", "utf8-bom", "utf8", "implausible", "utf16-bom", "nul-bytes", "other-code"];
  for (const [mode, row] of Object.entries(table)) {
    for (const [code, want] of Object.entries(row)) {
      for (const reason of reasons) {
        const stored = mode.startsWith("a") && (reason === "utf16-bom" || reason === "nul-bytes");
        const direction = stored ? "copy-as-stored" : want;
        const what = mode + " " + code + " " + reason;
        assert.equal(names[library.directionFor(mode, { code, reason })], direction, what);
        assert.equal(names[library.directionFor(mode, { code, reason }, true)], intoUtf8[direction] || direction,
          what + " -w");
      }
    }
  }
});

test("the flags and directions have the values of the C header", () => {
  const header = fs.readFileSync(path.join(top, "include", "zanver.h.in"), "utf8");
  for (const [name, value] of Object.entries(FLAG)) {
    const m = header.match(new RegExp("#define ZANVER_" + name + " (0x[0-9a-f]+)u"));
    assert.ok(m, "ZANVER_" + name + " is not in include/zanver.h.in");
    assert.equal(value, parseInt(m[1], 16), name);
  }
  const directions = header.match(/enum zanver_direction [^{]*\{([^}]*)\}/)[1];
  const stated = Object.fromEntries([...directions.matchAll(/ZANVER_(\w+) = (\d+)/g)].map((m) => [m[1], Number(m[2])]));
  assert.deepEqual({ ...DIRECTION }, stated);
});
