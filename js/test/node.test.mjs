// The package's Node side against the program: createConvertStream in a
// pipeline writes the program's output file, `zanver` (bin/zanver.js)
// runs the program's command line (output, messages, exit codes, the
// overwrite question), and the README's examples run as written.
//
//   ZANVER=build/zanver node --test js/test/node.test.mjs
import test from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pipeline } from "node:stream/promises";

import { createConvertStream } from "../node.js";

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
  ];
  for (const [args, input] of cases) {
    const what = JSON.stringify(args) + (input === undefined ? "" : " with " + JSON.stringify(input));
    assert.deepEqual(run("bin", args, input), run("program", args, input), what);
  }
});

test("the README's examples run as written", () => {
  const readme = fs.readFileSync(path.join(js, "README.md"), "utf8");
  const examples = [...readme.matchAll(/```js\n([\s\S]*?)```/g)].map((m) => m[1]);
  assert.ok(examples.length >= 5, "examples found");
  const dir = path.join(tmp, "readme");
  fs.mkdirSync(path.join(dir, "node_modules"), { recursive: true });
  fs.symlinkSync(js, path.join(dir, "node_modules", "zanver"));
  examples.forEach((code, i) => {
    fs.writeFileSync(path.join(dir, "in.txt"), inputs["big5.txt"]);
    fs.rmSync(path.join(dir, "out.txt"), { force: true });
    const file = path.join(dir, "example" + i + (/\brequire\(/.test(code) ? ".cjs" : ".mjs"));
    fs.writeFileSync(file, code);
    const r = spawnSync(process.execPath, [file], { cwd: dir });
    assert.equal(r.status, 0, "example " + i + ":\n" + code + r.stderr);
    const mode = /ZanverStream\(\{ mode: "b" \}\)/.test(code) ? "b" : /mode: "j"/.test(code) ? "j" : "a";
    if (/out\.txt/.test(code)) {
      execFileSync(zanver, ["-y", "-" + mode, path.join(dir, "in.txt"), path.join(dir, "want.txt")]);
      assert.ok(fs.readFileSync(path.join(dir, "out.txt")).equals(fs.readFileSync(path.join(dir, "want.txt"))),
        "example " + i + ": out.txt is `zanver -" + mode + "`'s");
    }
  });
});
