// The package's Node side against the program: createConvertStream,
// createDecodeStream and createEncodeStream in a pipeline write the
// program's output file, `zanver` (bin/zanver.js)
// runs the program's command line (output, messages, exit codes, the
// overwrite question, what -v says), and the README's examples run as
// written.
//
//   ZANVER=build/zanver node --test js/test/node.test.mjs
import test from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pipeline } from "node:stream/promises";

import { createConvertStream, createDecodeStream, createEncodeStream } from "../node.js";

const js = path.resolve(path.dirname(new URL(import.meta.url).pathname), "..");
const top = path.resolve(js, "..");
if (!process.env.ZANVER) throw new Error("set ZANVER to the zanver program");
const zanver = path.resolve(process.env.ZANVER);
const bin = path.join(js, "bin/zanver.js");
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "zanver-js-node-"));
process.on("exit", () => fs.rmSync(tmp, { recursive: true, force: true }));

const inputs = {
  "big5.txt": fs.readFileSync(path.join(top, "examples/sample-big5.txt")),
  "sjis.txt": fs.readFileSync(path.join(top, "examples/sample-sjis.txt")),
  // Lead bytes cut by every chunk boundary, CRs, LFs and a 0x1A near the end.
  "mixed.txt": Buffer.concat([Buffer.from("A\r\n"), Buffer.alloc(200000, "\xa4\x40\xa4\x0a\x82\xa0\r", "latin1"),
    Buffer.from([0x1a, 0xa4, 0x40])]),
  "ascii.txt": Buffer.from("plain text\nno code decides\r\n".repeat(3000)),
  "empty.txt": Buffer.alloc(0),
  // UTF-8 with what Shift-JIS lacks (你), what neither code has (😀), a
  // CR, an ill-formed sequence (E4 B8 before an LF) and a 0x1A.
  "utf8.txt": Buffer.concat([Buffer.from("\u65e5\u672c\u8a9e \u4f60 \u{1f600}\r\n".repeat(20000)),
    Buffer.from([0xE4, 0xB8, 0x0A, 0x1A, 0x41])]),
};
for (const [name, bytes] of Object.entries(inputs)) fs.writeFileSync(path.join(tmp, name), bytes);

test("createConvertStream in a pipeline writes the program's output file", async () => {
  for (const name of Object.keys(inputs)) {
    for (const options of [{ mode: "a" }, { mode: "j", userChars: true }, { mode: "b", fullWidthSpace: true },
      { mode: "aj" }, { mode: "ab" }]) {
      const flags = ["-y", "-" + options.mode];
      if (options.userChars) flags.push("-u");
      if (options.fullWidthSpace) flags.push("-s");
      execFileSync(zanver, [...flags, path.join(tmp, name), path.join(tmp, "want")]);
      for (const highWaterMark of inputs[name].length < 1000 ? [1, 7, 65536] : [4093, 65536]) {
        const stream = createConvertStream(options);
        await pipeline(fs.createReadStream(path.join(tmp, name), { highWaterMark }), stream,
          fs.createWriteStream(path.join(tmp, "got")));
        const what = name + " " + JSON.stringify(options) + " in chunks of " + highWaterMark;
        assert.ok(fs.readFileSync(path.join(tmp, "got")).equals(fs.readFileSync(path.join(tmp, "want"))), what);
        assert.ok(stream.counts && stream.detected && stream.direction, what + ": counts, detected, direction");
      }
    }
  }
});

test("createDecodeStream and createEncodeStream in a pipeline write the program's output file", async () => {
  const cases = [
    ["big5.txt", () => createDecodeStream(), ["-w"]],
    ["mixed.txt", () => createDecodeStream({ from: "big5", userChars: true }), ["-w", "-j", "-u"]],
    ["sjis.txt", () => createDecodeStream({ from: "detect-sjis", fullWidthSpace: true }), ["-w", "-ab", "-s"]],
    ["ascii.txt", () => createDecodeStream({ from: "detect-big5" }), ["-w", "-aj"]],
    // Read as text: the ill-formed sequence is U+FFFD, then neither code's.
    ["utf8.txt", () => createEncodeStream({ to: "sjis", userChars: true }), ["-wj", "-u"], "utf8"],
    ["utf8.txt", () => createEncodeStream({ to: "big5", fullWidthSpace: true }), ["-wb", "-s"], "utf8"],
  ];
  for (const [name, open, flags, encoding] of cases) {
    const source = path.join(tmp, encoding ? "as-text.txt" : name);
    if (encoding) fs.writeFileSync(source, fs.readFileSync(path.join(tmp, name), "utf8"));
    execFileSync(zanver, ["-y", ...flags, source, path.join(tmp, "want")]);
    for (const highWaterMark of [1021, 65536]) {
      const stream = open();
      await pipeline(fs.createReadStream(source, { highWaterMark, encoding }), stream,
        fs.createWriteStream(path.join(tmp, "got")));
      const what = name + " " + flags.join(" ") + " in chunks of " + highWaterMark;
      assert.ok(fs.readFileSync(path.join(tmp, "got")).equals(fs.readFileSync(path.join(tmp, "want"))), what);
      assert.ok(stream.counts && stream.detected && stream.direction, what + ": counts, detected, direction");
    }
  }
  // Strings come out of the one, only strings go into the other.
  const chunks = [];
  for await (const c of fs.createReadStream(path.join(tmp, "big5.txt")).pipe(createDecodeStream())) chunks.push(c);
  assert.ok(chunks.length > 0 && chunks.every((c) => typeof c === "string"));
  await assert.rejects(pipeline(fs.createReadStream(path.join(tmp, "utf8.txt")), createEncodeStream({ to: "sjis" }),
    fs.createWriteStream(path.join(tmp, "got"))), /must be strings, not bytes/);
});

// Runs the program (or the bin) in tmp with the arguments and standard
// input given; "old.txt" is an existing output file, made anew each time.
function run(command, args, input) {
  fs.writeFileSync(path.join(tmp, "old.txt"), "existing\n");
  fs.rmSync(path.join(tmp, "new.txt"), { force: true });
  const [file, first] = command === "program" ? [zanver, []] : [process.execPath, [bin]];
  const r = spawnSync(file, [...first, ...args], { cwd: tmp, input: input ?? "" });
  const files = {};
  for (const name of ["old.txt", "new.txt"]) {
    const p = path.join(tmp, name);
    if (fs.existsSync(p)) files[name] = fs.readFileSync(p).toString("hex");
  }
  return { status: r.status, stdout: r.stdout.toString("hex"), stderr: r.stderr.toString("latin1"), files };
}

test("npx zanver runs the program's command line", () => {
  const cases = [
    [[]], [["-h"]], [["big5.txt", "/?"]], [["-H", "nofile"]],
    [["nofile"]], [["-y", "nofile"]], [["nofile", "old.txt"]], [[tmp]],
    [["big5.txt"]], [["sjis.txt"]], [["-ab", "big5.txt"]], [["-aj", "sjis.txt"]],
    [["-j", "-u", "-s", "big5.txt"]], [["/b", "/S", "sjis.txt"]], [["-j", "-b", "sjis.txt"]],
    [["-ajx", "--a", "-", "/", "-A", "mixed.txt"]], [["ascii.txt"]], [["empty.txt", "new.txt"]],
    [["big5.txt", "new.txt"]], [["big5.txt", "new.txt", "third.txt"]], [["-y", "sjis.txt", "old.txt"]],
    [["big5.txt", "old.txt"], "y"], [["big5.txt", "old.txt"], "Y"], [["big5.txt", "old.txt"], "\r"],
    [["big5.txt", "old.txt"], "n"], [["big5.txt", "old.txt"], "\x1b"], [["big5.txt", "old.txt"], ""],
    [["big5.txt", "nodir/new.txt"]], [["-y", "big5.txt", "nodir/new.txt"]], [["big5.txt", "big5.txt"], "y"],
    // UTF-8: -w with the modes, -wj and -wb, the last mode word winning,
    // unknown neighbours ignored.
    [["-w", "big5.txt"]], [["-W", "-b", "sjis.txt"]], [["/w", "-aj", "sjis.txt"]], [["-w", "-j", "mixed.txt"]],
    [["-wj", "utf8.txt"]], [["-wb", "-u", "-s", "utf8.txt", "new.txt"]], [["-wj", "-w", "-wb", "utf8.txt"]],
    [["-wj", "-a", "utf8.txt"]], [["-wx", "-jw", "--w", "big5.txt"]],
    // --help and --version, not after "/"; -h still the usage text.
    [["--help"]], [["--HELP", "nofile"]], [["-y", "big5.txt", "--version"]], [["/-help", "big5.txt"]],
    [["-help", "big5.txt"]], [["-h", "--help"]],
  ];
  for (const [args, input] of cases) {
    const what = JSON.stringify(args) + (input === undefined ? "" : " with " + JSON.stringify(input));
    assert.deepEqual(run("bin", args, input), run("program", args, input), what);
  }
});

// IBM866 Cyrillic: А..п at 0x80..0xAF, р..я at 0xE0..0xEF, ё at 0xF1.
const ibm866 = (s) => Buffer.from([...s].map((c) => {
  const u = c.codePointAt(0);
  return u < 0x80 ? u : u === 0x451 ? 0xF1 : u < 0x440 ? u - 0x410 + 0x80 : u - 0x440 + 0xE0;
}));
// ISO-8859-2, of which these letters with accents are all a Hungarian text needs.
const LATIN2 = { "á": 0xE1, "é": 0xE9, "í": 0xED, "ó": 0xF3, "ö": 0xF6, "ő": 0xF5, "ú": 0xFA, "ü": 0xFC, "ű": 0xFB };
const latin2 = (s) => Buffer.from([...s].map((c) => LATIN2[c] ?? c.codePointAt(0)));
const bytes = (...parts) => Buffer.concat(parts.map((p) => (typeof p === "string" ? Buffer.from(p, "latin1") : p)));
// Shift-JIS that starts with a half-width katakana: BIG5 to the byte scan,
// but with few level 1 hanzi, so the detection takes Shift-JIS after all.
const kanaFirst = bytes("\xb1", "\x88\x9f".repeat(16), "\xe0\x40".repeat(16), "\n");
const verboseInputs = {
  "unmapped.txt": bytes("\xa4\xa4\xba\xd0\n"), // 0xBAD0 has no counterpart in Shift-JIS
  "user.txt": bytes("\xa7A\xa6n\n"), // 0xA741 is a PC-98 user-defined character with -u
  "broken.txt": bytes("\xa4\n\xa4"),
  "kana-first.txt": kanaFirst,
  "cyrillic.txt": ibm866("Вчера мы долго гуляли по старому парку, и ветер гнал листья к реке.\n" +
    "Утром пошёл дождь, поэтому я остался дома и читал книгу.\n"),
  "latin-2.txt": latin2("Tegnap délután sokáig sétáltunk a folyóparton, és a szél fújta a leveleket.\n" +
    "Ma reggel esett az eső, ezért otthon olvastam egy könyvet az utazásokról.\n"),
  "euc-jp.txt": bytes("A\r\n", "\xa4\xce\xa5\xc6\xa5\xad\xa5\xb9\xa5\xc8\xa1\xa2".repeat(12), "\n"),
  "broken-only.txt": bytes("\xa4\n".repeat(4), "\xa4\x40\n"),
  "utf-8.txt": Buffer.from("\u65e5\u672c\u8a9e\n"),
  "utf-8-bom.txt": Buffer.from("\ufeffabc\n"),
  // U+4E00 first, stored 00 4E: FF FE 00 4E is the mark of UTF-16, not of UTF-32 (FF FE 00 00).
  "utf-16le.txt": bytes("\xff\xfe", Buffer.from("\u4e00\u4e2d\r\n", "utf16le")),
  "utf-16be.txt": bytes("\xfe\xff", Buffer.from("\u4e2d\r\n", "utf16le").swap16()),
  "utf-32be.txt": bytes("\0\0\xfe\xff\0\0\0a"),
  "utf-32le.txt": bytes("\xff\xfe\0\0a\0\0\0"),
  "nuls.txt": bytes("a\0b\0\r\0\n\0"),
};
for (const [name, data] of Object.entries(verboseInputs)) fs.writeFileSync(path.join(tmp, name), data);

test("npx zanver -v says what the program says", () => {
  // Options, input and how the line starts: each kind of line once.
  const cases = [
    [["-a"], "big5.txt", "BIG5 -> Shift-JIS: "],
    [[], "sjis.txt", "Shift-JIS -> BIG5: "],
    [["-j"], "mixed.txt", "BIG5 -> Shift-JIS (-j): 114,288 characters"],
    [["-b", "-s"], "big5.txt", "Shift-JIS -> BIG5 (-b): "],
    [["-s"], "unmapped.txt", "BIG5 -> Shift-JIS: 3 characters, 0 folded, 1 without a counterpart (full-width"],
    [["-u"], "user.txt", "BIG5 -> Shift-JIS: 3 characters, 0 folded, 0 without a counterpart (**), 1 PC-98"],
    [["-aj"], "broken.txt", "BIG5 -> Shift-JIS: 2 characters, 0 folded, 0 without a counterpart (**), 2 broken"],
    [["-a"], "kana-first.txt", "Shift-JIS -> BIG5 (not BIG5 after all: few level 1 characters): "],
    [["-aj"], "kana-first.txt", "copied: Shift-JIS (not BIG5 after all: few level 1 characters), which -aj"],
    [["-aj"], "sjis.txt", "copied: Shift-JIS, which -aj"],
    [["-ab"], "big5.txt", "copied: BIG5, which -ab"],
    [["-a"], "cyrillic.txt", "copied: not Shift-JIS after all (broken characters, few level 1 characters), such"],
    [["-ab"], "latin-2.txt", "copied: not BIG5 after all (few level 1 characters), such"],
    [["-a"], "euc-jp.txt", "copied: not BIG5 after all (no second bytes 0x40-0x7E), such"],
    [["-a"], "broken-only.txt", "copied: not BIG5 after all (broken characters), some other code"],
    [["-a"], "utf-8.txt", "copied: looks like UTF-8"],
    [["-aj"], "utf-8-bom.txt", "copied: UTF-8 with a byte-order mark"],
    [["-a"], "ascii.txt", "copied: nothing decisive"],
    [["-a"], "empty.txt", "copied: nothing decisive"],
    [["-a"], "utf-16le.txt", "copied byte for byte: UTF-16 (byte-order mark FF FE)"],
    [["-ab"], "utf-16be.txt", "copied byte for byte: UTF-16 (byte-order mark FE FF)"],
    [["-a"], "utf-32be.txt", "copied byte for byte: UTF-32 (byte-order mark 00 00 FE FF)"],
    [["-aj"], "utf-32le.txt", "copied byte for byte: UTF-32 (byte-order mark FF FE 00 00)"],
    [["-a"], "nuls.txt", "copied byte for byte: UTF-16 or other text with 0x00 bytes"],
    [["-j"], "utf-8.txt", "BIG5 -> Shift-JIS (-j): "],
    [["-w"], "big5.txt", "BIG5 -> UTF-8: "],
    [["-w", "-b", "-s"], "mixed.txt", "Shift-JIS -> UTF-8 (-b): "],
    [["-w", "-j"], "broken.txt", "BIG5 -> UTF-8 (-j): 2 characters, 0 folded, 0 without a counterpart (U+FFFD), 2 broken"],
    [["-w", "-a", "-s"], "unmapped.txt", "BIG5 -> UTF-8: 3 characters, 0 folded, 0 without a counterpart (U+3000)"],
    [["-w", "-ab"], "big5.txt", "copied: BIG5, which -ab"],
    [["-w"], "utf-8.txt", "copied: looks like UTF-8"],
    [["-wj"], "utf8.txt", "UTF-8 -> Shift-JIS: "],
    [["-wb", "-s", "-u"], "utf8.txt", "UTF-8 -> BIG5: "],
  ];
  const same = (args, input) => {
    const program = run("program", args, input);
    assert.deepEqual(run("bin", args, input), program, JSON.stringify(args));
    return program;
  };
  for (const [options, name, line] of cases) {
    // To a new file, to an existing one with -y, to standard output (/v
    // as the option) and from a pipe: the line after the run.
    const r = same(["-v", ...options, name, "new.txt"]);
    assert.ok(r.stderr.startsWith(line), name + " " + options + ": " + r.stderr);
    assert.ok(r.stderr.endsWith("\r\nConverted OK !!\r\n"), r.stderr);
    same(["-y", ...options, "-V", name, "old.txt"]);
    same([...options, "/v", name]);
    same(["-v", ...options, "/dev/stdin"], fs.readFileSync(path.join(tmp, name)));
  }
  // After a run that failed, the system's reason, also with -y; nothing
  // after one that was declined.
  for (const [args, input] of [[["-v", "-y", "big5.txt", "/dev/full"]], [["-v", "nofile"]], [["-y", "-v", "nofile"]],
    [["-v", tmp]], [["-v", "big5.txt", "nodir/new.txt"]], [["-v", "-y", "big5.txt", "big5.txt"]],
    [["-v", "-y", "-w", "big5.txt", "/dev/full"]], [["-v", "big5.txt", "old.txt"], "n"],
    [["-v", "big5.txt", "old.txt"], "y"]]) {
    const r = same(args, input);
    if (input === undefined) assert.ok(r.stderr.startsWith("can't ") && r.status !== 0, JSON.stringify(args));
  }
});

test("the README's examples run as written", () => {
  const readme = fs.readFileSync(path.join(js, "README.md"), "utf8");
  const examples = [...readme.matchAll(/```js\n([\s\S]*?)```/g)].map((m) => m[1]);
  assert.ok(examples.length >= 8, "examples found");
  const dir = path.join(tmp, "readme");
  fs.mkdirSync(path.join(dir, "node_modules"), { recursive: true });
  fs.symlinkSync(js, path.join(dir, "node_modules", "zanver"));
  // A UTF-8 text: the BIG5 one read into UTF-8, and what Shift-JIS lacks
  // (你), half-width katakana and what neither code has.
  const utf8 = Buffer.concat([execFileSync(zanver, ["-w", "-j", path.join(tmp, "big5.txt")]),
    Buffer.from("\u4f60\u597d \uff76\uff9e \u{1f600}\n")]);
  examples.forEach((code, i) => {
    fs.writeFileSync(path.join(dir, "in.txt"), inputs["big5.txt"]);
    fs.writeFileSync(path.join(dir, "utf8.txt"), utf8);
    fs.rmSync(path.join(dir, "out.txt"), { force: true });
    const file = path.join(dir, "example" + i + (/\brequire\(/.test(code) ? ".cjs" : ".mjs"));
    fs.writeFileSync(file, code);
    const r = spawnSync(process.execPath, [file], { cwd: dir });
    assert.equal(r.status, 0, "example " + i + ":\n" + code + r.stderr);
    // "out.txt: what `zanver -j in.txt` writes": the program's options and input.
    const said = code.match(/out\.txt: what `zanver ((?:-\w+ )*)(\S+)` writes/);
    assert.equal(/out\.txt/.test(code), said !== null, "example " + i + " says what out.txt is");
    if (said) {
      const options = said[1].split(" ").filter(Boolean);
      execFileSync(zanver, ["-y", ...options, path.join(dir, said[2]), path.join(dir, "want.txt")]);
      assert.ok(fs.readFileSync(path.join(dir, "out.txt")).equals(fs.readFileSync(path.join(dir, "want.txt"))),
        "example " + i + ": out.txt is `zanver " + said[1] + said[2] + "`'s");
    }
  });
});
