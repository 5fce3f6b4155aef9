// The npm package's speed under Node on real BIG5 text: convert, the
// WHATWG ZanverStream and the Node createConvertStream (BIG5 to
// Shift-JIS, mode "j"), beside Node's own TextDecoder('big5') decoding
// alone and iconv-lite decoding BIG5 and encoding Shift-JIS. Prints a
// Markdown table: the best of --runs runs of each, in MB/s of input, and
// each one's time over TextDecoder's.
//
//   bash js/build.sh && node bench/js_bench.mjs [--mb 50] [--runs 5]
//       [--text FILE] [--iconv-lite DIR]
//
// The text is FILE (default: Debian's vim-runtime tutor.zh.big5, else
// examples/sample-big5.txt) repeated whole to --mb MB. iconv-lite is
// loaded from DIR (a folder with node_modules/iconv-lite; `npm install
// iconv-lite` in a folder of its own), and left out without it.
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";
import { pipeline } from "node:stream/promises";
import { Readable, Writable } from "node:stream";

import * as zanver from "../js/node.js";

const top = path.resolve(path.dirname(new URL(import.meta.url).pathname), "..");
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf("--" + name);
  return i >= 0 ? args[i + 1] : fallback;
};
const mb = Number(option("mb", "50"));
const runs = Number(option("runs", "5"));

function defaultText() {
  const vim = "/usr/share/vim";
  for (const dir of fs.existsSync(vim) ? fs.readdirSync(vim) : []) {
    const file = path.join(vim, dir, "tutor", "tutor.zh.big5");
    if (fs.existsSync(file)) return file;
  }
  return path.join(top, "examples/sample-big5.txt");
}
const textFile = option("text", defaultText());
const unit = fs.readFileSync(textFile);
const input = Buffer.alloc(Math.floor((mb * 1e6) / unit.length) * unit.length);
for (let at = 0; at < input.length; at += unit.length) unit.copy(input, at);

let iconv = null;
const iconvDir = option("iconv-lite", null);
if (iconvDir) iconv = createRequire(path.join(path.resolve(iconvDir), "x.js"))("iconv-lite");

// The input in the 64 KiB chunks a file read stream gives.
const CHUNK = 1 << 16;
function chunks() {
  const out = [];
  for (let at = 0; at < input.length; at += CHUNK) out.push(input.subarray(at, at + CHUNK));
  return out;
}

async function whatwgStream() {
  const stream = new zanver.ZanverStream({ mode: "j" });
  const parts = chunks();
  let size = 0;
  const source = new ReadableStream({
    pull(controller) {
      if (parts.length) controller.enqueue(parts.shift());
      else controller.close();
    },
  });
  await source.pipeThrough(stream).pipeTo(new WritableStream({ write(c) { size += c.length; } }));
  return size;
}

async function nodeStream() {
  let size = 0;
  await pipeline(Readable.from(chunks()), zanver.createConvertStream({ mode: "j" }),
    new Writable({ write(c, e, done) { size += c.length; done(); } }));
  return size;
}

const cases = [
  ["TextDecoder('big5') decode", () => new TextDecoder("big5").decode(input).length],
  ["zanver convert", () => zanver.convert(input, { mode: "j" }).output.length],
  ["zanver ZanverStream", whatwgStream],
  ["zanver createConvertStream", typeof zanver.createConvertStream === "function" ? nodeStream : null],
  ["iconv-lite decode + encode", iconv ? () => iconv.encode(iconv.decode(input, "big5"), "shift_jis").length : null],
];

const rows = [];
for (const [name, run] of cases) {
  if (!run) continue;
  let best = Infinity;
  for (let i = 0; i < runs; i++) {
    const start = process.hrtime.bigint();
    await run();
    best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e9);
  }
  rows.push([name, best]);
  process.stderr.write(name + ": " + best.toFixed(3) + " s\n");
}
const base = rows[0][1];
console.log("Node " + process.version + ", zanver " + zanver.version + ": " + path.basename(textFile) + " repeated to " +
  (input.length / 1e6).toFixed(1) + " MB, best of " + runs + "\n");
console.log("| what | MB/s | time / TextDecoder's |");
console.log("|---|---:|---:|");
for (const [name, t] of rows) {
  console.log("| " + name + " | " + (input.length / 1e6 / t).toFixed(0) + " | " + (t / base).toFixed(2) + " |");
}
