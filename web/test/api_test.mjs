// The library's API, compiled to WebAssembly as the page uses it, run
// under Node: streaming equals the one-shot call at every split, the
// one-shot call with the text rules equals the program's output file, and
// detection in pieces equals detection in one call.
//
//   ZANVER_WASM=build/web/zanver.js ZANVER=build/zanver node --test web/test/api_test.mjs
import test from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {
  BIG5_LEADS, CODE, DIR, FLAG, REASON, SJIS_LEADS, firstDifference, loadLibrary, need,
  programOutput, sameBytes, textLikeBytes, tmp, top, uniformBytes,
} from "./support.mjs";

const lib = await loadLibrary(need("ZANVER_WASM"));
const zanver = need("ZANVER");

const hex = (s) => Uint8Array.from(s.split(/\s+/).filter(Boolean).map((h) => parseInt(h, 16)));
const FLAG_SETS = [0, FLAG.USER_CHARS, FLAG.FULLWIDTH_SPACE, FLAG.USER_CHARS | FLAG.FULLWIDTH_SPACE];

test("version", () => {
  const [number, text] = lib.version();
  assert.match(text, /^\d+\.\d+\.\d+$/);
  const [a, b, c] = text.split(".").map(Number);
  assert.equal(number, a * 10000 + b * 100 + c);
});

test("streaming gives the one-shot result at every split point and output room", () => {
  const inputs = [
    textLikeBytes(257, 11, BIG5_LEADS),
    textLikeBytes(257, 12, SJIS_LEADS),
    uniformBytes(211, 13),
    hex("A4 40 0D 0A A4 0D 40 81 0A 41 EB A3 1A A4 40"),
    // UTF-8: kana and a mark, what neither code has, a cut sequence, a
    // stray continuation byte.
    new TextEncoder().encode("\ufeff\u8aaa\uff76\uff9e\u{1f600}\r\n\u4f60"),
    hex("41 E4 B8 0A 80 E4 B8 80 F0 9F 98"),
  ];
  for (const input of inputs) {
    for (const dir of [DIR.COPY, DIR.TO_SJIS, DIR.TO_BIG5, DIR.BIG5_TO_UTF8, DIR.SJIS_TO_UTF8, DIR.UTF8_TO_SJIS,
      DIR.UTF8_TO_BIG5]) {
      for (const flags of [0, FLAG.DOS_TEXT, FLAG.DOS_TEXT | FLAG.USER_CHARS | FLAG.FULLWIDTH_SPACE]) {
        const whole = lib.convertBuffer(dir, flags, input);
        for (const room of [1, 2, 3, 7]) {
          for (let cut = 0; cut <= input.length; cut++) {
            const got = lib.convertStream(dir, flags, [input.subarray(0, cut), input.subarray(cut)], room);
            if (!sameBytes(got, whole)) {
              assert.fail("direction " + dir + ", flags " + flags + ", room " + room + ", cut at " + cut +
                ": differs at " + firstDifference(got, whole));
            }
          }
        }
        const bytewise = Array.from(input, (b) => Uint8Array.of(b));
        assert.ok(sameBytes(lib.convertStream(dir, flags, bytewise, 5), whole), "one byte a call");
      }
    }
  }
});

// The program's options for a direction and the flags beside the text rules.
const DIRECTION_OPTIONS = {
  [DIR.TO_SJIS]: ["-j"], [DIR.TO_BIG5]: ["-b"], [DIR.BIG5_TO_UTF8]: ["-w", "-j"], [DIR.SJIS_TO_UTF8]: ["-w", "-b"],
  [DIR.UTF8_TO_SJIS]: ["-wj"], [DIR.UTF8_TO_BIG5]: ["-wb"],
};
function options(dir, flags) {
  const o = [...DIRECTION_OPTIONS[dir]];
  if (flags & FLAG.USER_CHARS) o.push("-u");
  if (flags & FLAG.FULLWIDTH_SPACE) o.push("-s");
  return o;
}

test("the one-shot call with the text rules gives the program's output file", () => {
  const inputs = {
    "sample-big5.txt": fs.readFileSync(path.join(top, "examples/sample-big5.txt")),
    "sample-sjis.txt": fs.readFileSync(path.join(top, "examples/sample-sjis.txt")),
    "uniform": uniformBytes(1 << 16, 21),
    "big5-like": textLikeBytes(1 << 16, 22, BIG5_LEADS),
    "sjis-like": textLikeBytes(1 << 16, 23, SJIS_LEADS),
    "utf-8": new TextEncoder().encode("\u65e5\u672c\u8a9e \u8aaa \u4f60 \uff76\uff9e \u2460 \u{1f600}\r\n".repeat(500)),
  };
  // Every pair of a lead and a second byte of any value, once.
  const pairs = [];
  for (let lead = 0x80; lead <= 0xFF; lead++) {
    for (let t = 0; t <= 0xFF; t++) if (t !== 0x1A && t !== 0x0D) pairs.push(lead, t, 0x20);
  }
  inputs["every pair"] = Uint8Array.from(pairs);
  for (const [name, bytes] of Object.entries(inputs)) {
    const file = path.join(tmp, "api-" + name.replace(/\W/g, "_"));
    fs.writeFileSync(file, bytes);
    for (const dir of Object.keys(DIRECTION_OPTIONS).map(Number)) {
      for (const flags of FLAG_SETS) {
        const want = programOutput(zanver, file, options(dir, flags));
        const got = lib.convertBuffer(dir, FLAG.DOS_TEXT | flags, bytes);
        assert.ok(sameBytes(got, want), name + " " + options(dir, flags).join(" ") +
          ": differs at " + firstDifference(got, want));
      }
    }
  }
});

test("detection in pieces answers as in one call, with the deciding byte", () => {
  const cases = [
    ["A4 40", CODE.BIG5, 0],
    ["88 EA", CODE.SJIS, 0],
    ["41 42 88 EA", CODE.SJIS, 2],
    ["41 42 0D 0A 0D 0A A4 40", CODE.BIG5, 6],
    ["41 42 43", CODE.NONE, null],
    ["1A A4 40", CODE.NONE, null],
    ["", CODE.NONE, null],
  ];
  for (const [bytes, code, offset] of cases) {
    const input = hex(bytes);
    const d = lib.detect([input], FLAG.DOS_TEXT);
    assert.equal(d.code, code, bytes);
    assert.equal(lib.detectBuffer(input, FLAG.DOS_TEXT), code, bytes);
    assert.deepEqual([d.scanned, d.implausible], [offset !== null ? code : CODE.NONE, 0], bytes);
    if (offset !== null) {
      assert.equal(d.reason, REASON.BYTE, bytes);
      assert.equal(d.offset, offset, bytes);
      assert.equal(d.byte, input[offset], bytes);
    } else {
      assert.equal(d.reason, REASON.NOTHING, bytes);
    }
  }
  const bom = lib.detect([hex("EF BB BF 41")], FLAG.DOS_TEXT | FLAG.DETECT_UTF8);
  assert.deepEqual([bom.code, bom.reason], [CODE.NONE, REASON.UTF8_BOM]);
  const utf8 = lib.detect([new TextEncoder().encode("日本語のテキスト, 繁體中文\n")], FLAG.DOS_TEXT | FLAG.DETECT_UTF8);
  assert.deepEqual([utf8.code, utf8.reason], [CODE.NONE, REASON.UTF8]);
  // EUC-JP kana: BIG5 by the byte scan, but without a trail byte below
  // 0xA1; and the same with the scan alone.
  const euc = hex("41 0D 0A " + "A4 CE A5 C6 ".repeat(16));
  const plausible = FLAG.DOS_TEXT | FLAG.DETECT_UTF8 | FLAG.DETECT_PLAUSIBLE;
  assert.deepEqual(lib.detect([euc.subarray(0, 9), euc.subarray(9)], plausible),
    { code: CODE.NONE, reason: REASON.IMPLAUSIBLE, offset: 3, byte: 0xA4, scanned: CODE.BIG5, implausible: 2 });
  assert.equal(lib.detect([euc], FLAG.DOS_TEXT).code, CODE.BIG5);

  for (const input of [textLikeBytes(300, 31, SJIS_LEADS), uniformBytes(300, 32),
    new TextEncoder().encode("abc ".repeat(40) + "日本")]) {
    for (const flags of [FLAG.DOS_TEXT, FLAG.DOS_TEXT | FLAG.DETECT_UTF8]) {
      const whole = lib.detect([input], flags);
      for (let cut = 0; cut <= input.length; cut++) {
        assert.deepEqual(lib.detect([input.subarray(0, cut), input.subarray(cut)], flags), whole, "cut at " + cut);
      }
    }
  }
});
