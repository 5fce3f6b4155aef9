// The package's UTF-8 side against the program: decode is `zanver -w`'s
// output as text, encode and convert's modes wj and wb are `zanver -wj`'s
// and `-wb`'s bytes, the streams give what the calls give whatever the
// chunks, and options that are not theirs are refused.
//
//   ZANVER=build/zanver node --test js/test/utf8.test.mjs
import test from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import { convert, decode, DecoderStream, encode, EncoderStream } from "../index.js";

const top = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");
const zanver = process.env.ZANVER;
if (!zanver) throw new Error("set ZANVER to the zanver program");
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "zanver-js-utf8-"));
process.on("exit", () => fs.rmSync(tmp, { recursive: true, force: true }));

const hex = (s) => Buffer.from(s.replace(/\s+/g, ""), "hex");
const toHex = (bytes) => Buffer.from(bytes).toString("hex");
// The program's output for the bytes with the options given.
function program(bytes, options) {
  const input = path.join(tmp, "in");
  const output = path.join(tmp, "out");
  fs.writeFileSync(input, bytes);
  fs.rmSync(output, { force: true });
  execFileSync(zanver, ["-y", ...options, input, output], { stdio: ["ignore", "ignore", "inherit"] });
  return fs.readFileSync(output);
}
const asText = (bytes) => new TextDecoder("utf-8", { ignoreBOM: true }).decode(bytes);
const FLAGS = [[], ["-u"], ["-s"], ["-u", "-s"]];
const optionsOf = (flags) => ({ userChars: flags.includes("-u"), fullWidthSpace: flags.includes("-s") });

// BIG5 and Shift-JIS, and what the analysing modes copy.
const codeInputs = {
  "sample-big5.txt": fs.readFileSync(path.join(top, "examples/sample-big5.txt")),
  "sample-sjis.txt": fs.readFileSync(path.join(top, "examples/sample-sjis.txt")),
  // The extension area, a pair for no character (0xC8FE), user-defined
  // hanzi (你 妳), a lead before an LF, CRs, a 0x1A, a lead at the end of
  // what is read, bytes that are no character (0x80, 0xFF).
  "big5-edges": hex("41 C6 A1 C7 40 C8 FE A7 41 A9 70 0D 0A A4 0A 80 FF A4 40 0D 0D 0A A4"),
  // Half-width katakana with and without their marks, NEC row 13, box
  // pieces, a user-defined code (0xEBA3), a pair for no character, a
  // 0x1A and what follows it.
  "sjis-edges": hex("B6 DE CA DF B1 87 40 86 A2 EB A3 85 40 88 EA 0A 1A 88 EA"),
  "utf-8": Buffer.from("UTF-8 text: \u65e5\u672c\u8a9e, \u7e41\u9ad4\r\n"),
  "utf-8-bom": Buffer.from("\ufeffA\u00e9\u4e00\n"),
  "utf-16": Buffer.concat([hex("FF FE"), Buffer.from("\u4e1a\r\nline\n", "utf16le")]),
  "empty": Buffer.alloc(0),
};
for (const dir of fs.existsSync("/usr/share/vim") ? fs.readdirSync("/usr/share/vim") : []) {
  for (const name of ["tutor.zh.big5", "tutor.ja.sjis"]) {
    const file = path.join("/usr/share/vim", dir, "tutor", name);
    if (fs.existsSync(file)) codeInputs[name] = fs.readFileSync(file);
  }
}
const FROM = { detect: "a", "detect-big5": "aj", "detect-sjis": "ab", big5: "j", sjis: "b" };

test("decode is `zanver -w`'s output as text, convert with writeUtf8 its bytes", () => {
  for (const [name, bytes] of Object.entries(codeInputs)) {
    for (const [from, mode] of Object.entries(FROM)) {
      for (const flags of FLAGS) {
        const what = name + " -w -" + mode + " " + flags.join(" ");
        const want = program(bytes, ["-w", "-" + mode, ...flags]);
        const converted = convert(bytes, { mode, writeUtf8: true, ...optionsOf(flags) });
        assert.equal(toHex(converted.output), toHex(want), what + ": convert");
        const text = decode(bytes, { from, ...optionsOf(flags) });
        assert.equal(text, asText(want), what + ": decode");
        // Read into UTF-8, the text is the program's bytes exactly.
        if (converted.direction.endsWith("-to-utf8")) assert.equal(toHex(Buffer.from(text)), toHex(want), what);
      }
    }
  }
  // The default is -w -a.
  assert.equal(decode(codeInputs["sample-sjis.txt"]), asText(program(codeInputs["sample-sjis.txt"], ["-w"])));
});

// UTF-8 text: every kind of character the two conversions from it tell
// apart; and UTF-8 bytes that are not well-formed.
const texts = {
  "sample-big5 as UTF-8": decode(codeInputs["sample-big5.txt"], { from: "big5" }),
  "sample-sjis as UTF-8": decode(codeInputs["sample-sjis.txt"], { from: "sjis" }),
  // A byte-order mark at the start; folded (說), a stand-in or a
  // user-defined code (你), what only one code has (ア 円 ①), what neither
  // has (😀 €), half-width katakana and their marks, box pieces, CR, LF,
  // U+001A and what follows it.
  "kinds": "\ufeffA\u8aaa\u4f60\u30a2\u5186\u2460\u{1f600}\u20ac\uff76\uff9e\uff8a\uff9f\uff66\uff9e\u2500\u3000\r\n" +
    "x\ry\n\u001aafter",
  "a byte-order mark later": "a\ufeffb",
};
const illFormed = {
  "cut, overlong, surrogate, beyond U+10FFFF, stray": hex("41 E4 B8 0A C0 80 ED A0 80 F4 90 80 80 80 E4 B8 80"),
  "cut at the end": hex("E4 B8 80 F0 9F 98"),
};

test("encode and convert's wj and wb give `zanver -wj` and `-wb`'s bytes", () => {
  for (const [to, mode] of [["sjis", "wj"], ["big5", "wb"]]) {
    for (const flags of FLAGS) {
      for (const [name, text] of Object.entries(texts)) {
        const what = name + " -" + mode + " " + flags.join(" ");
        const want = program(Buffer.from(text), ["-" + mode, ...flags]);
        assert.equal(toHex(encode(text, { to, ...optionsOf(flags) })), toHex(want), what + ": encode");
        // -w changes nothing there.
        const got = convert(Buffer.from(text), { mode, writeUtf8: flags.length === 1, ...optionsOf(flags) });
        assert.equal(toHex(got.output), toHex(want), what + ": convert");
        assert.equal(got.direction, "utf8-to-" + to);
      }
      for (const [name, bytes] of Object.entries(illFormed)) {
        const want = program(bytes, ["-" + mode, ...flags]);
        assert.equal(toHex(convert(bytes, { mode, ...optionsOf(flags) }).output), toHex(want), name + " -" + mode);
      }
    }
  }
});

test("a lone surrogate is one broken character, as an ill-formed sequence", async () => {
  // Each of them as the program writes one ill-formed byte (0xFF).
  const text = "a\ud800b\udc00c\udc00\ud800\n\ud83d";
  const bytes = Buffer.from(text.replace(/[\ud800-\udfff]/g, "\u0001"), "latin1").map((b) => (b === 1 ? 0xFF : b));
  for (const [to, mode] of [["sjis", "wj"], ["big5", "wb"]]) {
    for (const flags of FLAGS) {
      const want = program(bytes, ["-" + mode, ...flags]);
      assert.equal(toHex(encode(text, { to, ...optionsOf(flags) })), toHex(want), mode + " " + flags.join(" "));
    }
    const stream = new EncoderStream({ to });
    const writer = stream.writable.getWriter();
    const reading = drain(stream.readable);
    await writer.write(text);
    await writer.close();
    await reading;
    assert.equal(stream.counts.invalid, 5, to);
    assert.equal(stream.direction, "utf8-to-" + to);
  }
});

async function drain(readable) {
  const chunks = [];
  for await (const chunk of readable) chunks.push(chunk);
  return chunks;
}

// The input cut into chunks of the sizes given, in turn, through stream.
async function throughStream(stream, input, sizes) {
  const writer = stream.writable.getWriter();
  const reading = drain(stream.readable);
  for (let at = 0, k = 0; at < input.length; k++) {
    const n = sizes[k % sizes.length];
    await writer.write(input.slice(at, at + n));
    at += n;
  }
  await writer.close();
  return reading;
}

const CHUNKINGS = [[1], [2, 1], [7], [4096]];

test("DecoderStream gives decode's text whatever the chunks", async () => {
  for (const [name, bytes] of Object.entries(codeInputs)) {
    for (const [from, mode] of Object.entries(FROM)) {
      const options = { from, userChars: from === "big5", fullWidthSpace: from === "sjis" };
      const want = convert(bytes, { mode, writeUtf8: true, userChars: options.userChars, fullWidthSpace: options.fullWidthSpace });
      for (const sizes of CHUNKINGS) {
        if (bytes.length > 20000 && sizes[0] < 7) continue;
        const stream = new DecoderStream(options);
        const chunks = await throughStream(stream, bytes, sizes);
        const what = name + " " + JSON.stringify(options) + " in chunks of " + sizes;
        assert.ok(chunks.every((c) => typeof c === "string" && c.length > 0), what + ": strings");
        assert.equal(chunks.join(""), decode(bytes, options), what);
        assert.deepEqual(stream.counts, want.counts, what + ": counts");
        assert.deepEqual(stream.detected, want.detected, what + ": detected");
        assert.equal(stream.direction, want.direction, what + ": direction");
      }
    }
  }
});

test("EncoderStream gives encode's bytes whatever the chunks, a surrogate pair cut or not", async () => {
  for (const [name, text] of Object.entries({ ...texts, "pairs": "\u{1f600}\u{20000}a\u{1f600}" })) {
    for (const [to, mode] of [["sjis", "wj"], ["big5", "wb"]]) {
      const options = { to, userChars: to === "sjis", fullWidthSpace: true };
      const want = convert(Buffer.from(text), { mode, userChars: options.userChars, fullWidthSpace: true });
      for (const sizes of CHUNKINGS) {
        const stream = new EncoderStream(options);
        const chunks = await throughStream(stream, text, sizes);
        const what = name + " " + JSON.stringify(options) + " in chunks of " + sizes;
        assert.ok(chunks.every((c) => c instanceof Uint8Array && c.length > 0), what + ": bytes");
        assert.equal(toHex(Buffer.concat(chunks)), toHex(want.output), what);
        assert.deepEqual(stream.counts, want.counts, what + ": counts");
      }
    }
  }
});

// What is not an option of decode or encode is refused with a TypeError
// that names it, never read as a default.
test("options they do not know are refused, named", async () => {
  const bytes = codeInputs["sample-big5.txt"];
  const decodeCases = [
    ["from given alone", "big5", "ERR_INVALID_ARG_TYPE", /options must be an object such as \{ from: "big5" \}, not "big5"/],
    ["convert's mode", { mode: "j" }, "ERR_INVALID_ARG_VALUE", /unknown option "mode" \(the options are from, userChars, fullWidthSpace\)/],
    ["a code in capitals", { from: "BIG5" }, "ERR_INVALID_ARG_VALUE", /from must be one of "detect", .*not "BIG5"/],
    ["a label of TextDecoder", { from: "shift_jis" }, "ERR_INVALID_ARG_VALUE", /not "shift_jis"/],
    ["writeUtf8, which decode always is", { writeUtf8: true }, "ERR_INVALID_ARG_VALUE", /unknown option "writeUtf8"/],
    ["a flag that is not a boolean", { userChars: "yes" }, "ERR_INVALID_ARG_TYPE", /userChars must be true or false/],
  ];
  for (const [name, options, code, message] of decodeCases) {
    for (const call of [() => decode(bytes, options), () => new DecoderStream(options)]) {
      assert.throws(call, (e) => e instanceof TypeError && e.code === code && message.test(e.message), name);
    }
  }
  const encodeCases = [
    ["no options", undefined, "ERR_INVALID_ARG_VALUE", /needs the option to: "sjis" or "big5"/],
    ["no target", { userChars: true }, "ERR_INVALID_ARG_VALUE", /needs the option to/],
    ["to given alone", "sjis", "ERR_INVALID_ARG_TYPE", /options must be an object such as \{ to: "sjis" \}/],
    ["UTF-8 as the target", { to: "utf8" }, "ERR_INVALID_ARG_VALUE", /to must be one of "sjis", "big5", not "utf8"/],
    ["decode's from", { to: "sjis", from: "big5" }, "ERR_INVALID_ARG_VALUE", /unknown option "from"/],
    ["a flag that is not a boolean", { to: "big5", fullWidthSpace: 1 }, "ERR_INVALID_ARG_TYPE", /fullWidthSpace must be true or false/],
  ];
  for (const [name, options, code, message] of encodeCases) {
    for (const call of [() => encode("text", options), () => new EncoderStream(options)]) {
      assert.throws(call, (e) => e instanceof TypeError && e.code === code && message.test(e.message), name);
    }
  }
  assert.throws(() => convert(bytes, { mode: "j", writeUtf8: "yes" }), /writeUtf8 must be true or false/);
  assert.throws(() => convert(bytes, { mode: "w" }), /mode must be one of "a", "aj", "ab", "j", "b", "wj", "wb", not "w"/);
  // decode takes bytes, encode a string.
  assert.throws(() => decode("text"), TypeError);
  assert.throws(() => encode(bytes, { to: "sjis" }), /must be a string.*mode "wj" or "wb"/);
  const stream = new EncoderStream({ to: "sjis" });
  const writer = stream.writable.getWriter();
  const reading = drain(stream.readable).catch((e) => e);
  await assert.rejects(writer.write(bytes), TypeError);
  assert.ok((await reading) instanceof TypeError);
});
