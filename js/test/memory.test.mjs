// WebAssembly memory is given back on every path (the end, an error, a
// cancel, an abort, a destroyed Node stream, a failed allocation), and
// every misuse throws instead of giving garbage.
//
//   node --test js/test/memory.test.mjs
import test from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { Readable, Transform, Writable } from "node:stream";
import { pipeline } from "node:stream/promises";

import ZanverModule, { wasmBase64 } from "../dist/zanver_wasm.js";
import { instantiate } from "../instantiate.js";
import { bindLibrary } from "../zanver_api.js";
import { bindNodeStreams } from "../node_stream.js";
import * as zanver from "../node.js";

const top = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");
const big5 = fs.readFileSync(path.join(top, "examples/sample-big5.txt"));

// A library of its own whose allocations are tracked: every converter,
// detector and _malloc block the package's calls hold. failMalloc(n)
// makes the n-th _malloc call from now fail.
function trackedLibrary() {
  const m = instantiate(ZanverModule, wasmBase64);
  const live = new Set();
  let failing = 0; // the calls until the one that fails
  // open gives the pointer (malloc), or a status and the pointer through
  // its first argument (the library's open calls).
  const track = (open, close, kind, ...args) => {
    const status = kind !== "malloc";
    const out = status ? m._malloc(4) : 0;
    // Emscripten's exports replace themselves with the WebAssembly's own
    // functions when first called: called once, they stay as wrapped.
    if (status) {
      assert.equal(m[open](out, ...args), 0);
      m[close](m.HEAPU32[out >> 2]);
      m._free(out);
    } else {
      m[close](m[open](...args));
    }
    const opened = m[open];
    const closed = m[close];
    m[open] = (...args) => {
      if (kind === "malloc" && failing > 0 && --failing === 0) return 0;
      const r = opened(...args);
      const p = status ? (r === 0 ? m.HEAPU32[args[0] >> 2] : 0) : r;
      if (p) live.add(kind + " " + p);
      return r;
    };
    m[close] = (p) => {
      if (p) assert.ok(live.delete(kind + " " + p), kind + " " + p + " released twice");
      return closed(p);
    };
  };
  track("_zanver_converter_open", "_zanver_converter_close", "converter", 0, 0);
  track("_zanver_detector_open", "_zanver_detector_close", "detector", 0);
  track("_malloc", "_free", "malloc", 1);
  const z = bindLibrary(m);
  Object.assign(z, bindNodeStreams(z, Transform));
  return { z, live, failMalloc: (n) => { failing = n; } };
}

// Run by the test "converters and detectors dropped ..." in a Node of its own with --expose-gc.
if (process.env.ZANVER_TEST_DROPPED) {
  const { z, live } = trackedLibrary();
  z.convert(big5);
  const before = live.size;
  for (let i = 0; i < 100; i++) {
    new z.Converter(z.DIRECTION.BIG5_TO_SJIS, z.FLAG.DOS_TEXT).push(big5);
    new z.Detector().feed(big5);
  }
  for (let round = 0; round < 20 && live.size > before; round++) {
    globalThis.gc();
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  process.stdout.write(String(live.size - before));
  process.exit(0);
}

async function drain(readable) {
  const parts = [];
  for await (const c of readable) parts.push(c);
  return Buffer.concat(parts);
}

// Each way a stream can end, and whether it is meant to fail.
const STREAM_ENDINGS = {
  "ZanverStream, to its end": async (z) => {
    const s = new z.ZanverStream({ mode: "a" });
    const w = s.writable.getWriter();
    const out = drain(s.readable);
    await w.write(big5);
    await w.close();
    await out;
  },
  "ZanverStream, aborted": async (z) => {
    const s = new z.ZanverStream({ mode: "j" });
    const w = s.writable.getWriter();
    const out = drain(s.readable).catch(() => {});
    await w.write(big5);
    await w.abort(new Error("stop"));
    await out;
  },
  "ZanverStream, cancelled while holding undecided input": async (z) => {
    const s = new z.ZanverStream({ mode: "a" });
    const w = s.writable.getWriter();
    const r = s.readable.getReader();
    const pending = r.read();
    await w.write(Buffer.from("plain ASCII, nothing decides\n"));
    await r.cancel();
    await pending;
  },
  "ZanverStream, a chunk that is not bytes": async (z) => {
    const s = new z.ZanverStream({ mode: "b" });
    const w = s.writable.getWriter();
    const out = drain(s.readable).catch(() => {});
    await w.write(big5);
    await assert.rejects(w.write("text"), TypeError);
    await out;
  },
  "createConvertStream in a pipeline": async (z) => {
    await pipeline(Readable.from([big5, big5]), z.createConvertStream({ mode: "a" }),
      new Writable({ write(c, e, done) { done(); } }));
  },
  "createConvertStream destroyed": async (z) => {
    const s = z.createConvertStream({ mode: "a" });
    s.write(big5);
    s.destroy();
    await new Promise((resolve) => s.on("close", resolve));
  },
  "createConvertStream, its source failing": async (z) => {
    const source = new Readable({ read() { this.push(big5); this.destroy(new Error("disk gone")); } });
    await assert.rejects(pipeline(source, z.createConvertStream({ mode: "j" }),
      new Writable({ write(c, e, done) { done(); } })), /disk gone/);
  },
  "createConvertStream given a string": async (z) => {
    await assert.rejects(pipeline(Readable.from(["text"]), z.createConvertStream({ mode: "j" }),
      new Writable({ write(c, e, done) { done(); } })), TypeError);
  },
  "DecoderStream, cancelled while holding undecided input": async (z) => {
    const s = new z.DecoderStream();
    const w = s.writable.getWriter();
    const r = s.readable.getReader();
    const pending = r.read();
    await w.write(Buffer.from("plain ASCII, nothing decides\n"));
    await r.cancel();
    await pending;
  },
  "EncoderStream, a chunk that is not a string": async (z) => {
    const s = new z.EncoderStream({ to: "sjis" });
    const w = s.writable.getWriter();
    const out = drain(s.readable).catch(() => {});
    await w.write("text \ud83d");
    await assert.rejects(w.write(big5), TypeError);
    await out;
  },
  "createDecodeStream and createEncodeStream in a pipeline": async (z) => {
    await pipeline(Readable.from([big5, big5]), z.createDecodeStream({ from: "big5" }),
      z.createEncodeStream({ to: "big5" }), new Writable({ write(c, e, done) { done(); } }));
  },
  "createEncodeStream given bytes": async (z) => {
    await assert.rejects(pipeline(Readable.from([big5]), z.createEncodeStream({ to: "big5" }),
      new Writable({ write(c, e, done) { done(); } })), TypeError);
  },
  "decode and encode": async (z) => {
    z.encode(z.decode(big5), { to: "sjis" });
    assert.throws(() => z.decode(big5, { from: "x" }), TypeError);
    assert.throws(() => z.encode("text", {}), TypeError);
  },
  "convert and detect": async (z) => {
    z.convert(big5);
    z.detect(big5);
    assert.throws(() => z.convert(big5, { mode: "x" }), TypeError);
    assert.throws(() => z.convert(big5, { Mode: "b" }), TypeError);
  },
  "Converter and Detector, freed": async (z) => {
    const c = new z.Converter(z.DIRECTION.SJIS_TO_BIG5, z.FLAG.DOS_TEXT);
    c.push(big5);
    c.free();
    new z.Detector().finish();
    const d = new z.Detector();
    d.feed(big5);
    d.free();
  },
};

test("every way a stream or call ends gives its memory back", async () => {
  for (const [name, run] of Object.entries(STREAM_ENDINGS)) {
    const { z, live } = trackedLibrary();
    z.convert(big5); // the shared buffers, kept for the library's life
    const before = [...live].sort();
    await run(z);
    assert.deepEqual([...live].sort(), before, name);
  }
});

test("converters and detectors dropped without free() are released once collected", () => {
  const file = new URL(import.meta.url).pathname;
  const left = execFileSync(process.execPath, ["--expose-gc", file], {
    env: { ...process.env, ZANVER_TEST_DROPPED: "1" }, encoding: "utf8" });
  assert.equal(left, "0");
});

test("a failed allocation throws and leaves nothing behind", () => {
  for (const n of [1, 2, 3]) {
    const { z, live, failMalloc } = trackedLibrary();
    failMalloc(n);
    assert.throws(() => z.convert(big5, { mode: "j" }), /out of WebAssembly memory/, "malloc " + n + " failing");
    assert.deepEqual([...live].filter((p) => !p.startsWith("malloc")), [], "no converter or detector after " + n);
    // Once memory is there again, the library works.
    const got = z.convert(big5, { mode: "j" }).output;
    assert.deepEqual(got, zanver.convert(big5, { mode: "j" }).output);
  }
});

test("misuse throws", () => {
  const { Converter, Detector, DIRECTION, FLAG, ZanverStream, createConvertStream } = zanver;
  const freed = new Converter(DIRECTION.BIG5_TO_SJIS, FLAG.DOS_TEXT);
  freed.free();
  freed.free(); // a second free() does nothing
  const finished = new Detector();
  finished.finish();
  const noCounts = new Converter(DIRECTION.BIG5_TO_SJIS, FLAG.DOS_TEXT | 0x40);
  const cases = [
    ["push after free()", () => freed.push(big5), /after free/],
    ["end after free()", () => freed.end(), /after free/],
    ["counts after free()", () => freed.counts(), /after free/],
    ["finish() twice", () => finished.finish(), /after finish/],
    ["feed() after finish()", () => finished.feed(big5), /after finish/],
    ["counts without counts", () => noCounts.counts(), /no counts/],
    ["a direction of 1.5", () => new Converter(1.5, 0), TypeError],
    ["a direction as a string", () => new Converter("1", 0), TypeError],
    ["a direction of 8, past the last (7, UTF-8 to BIG5)", () => new Converter(8, 0), RangeError],
    ["a negative direction", () => new Converter(-1, 0), RangeError],
    ["an unknown converter flag", () => new Converter(1, 0x100000), /out of range/],
    ["flags that are not an integer", () => new Converter(1, 0.5), TypeError],
    ["negative flags", () => new Converter(1, -1), TypeError],
    ["an unknown detector flag", () => new Detector(0x100000), /out of range/],
    ["a mode that is not one", () => new ZanverStream({ mode: "-j" }), TypeError],
    ["a Node stream's mode", () => createConvertStream({ mode: "c" }), TypeError],
    ["a Node stream's unknown option", () => createConvertStream({ mode: "j", highWaterMark: 16 }), TypeError],
    ["a ZanverStream given the mode alone", () => new ZanverStream("b"), TypeError],
    ["a string to convert", () => zanver.convert("text"), TypeError],
  ];
  for (const [name, call, error] of cases) assert.throws(call, error, name);
  noCounts.free();
});

test("10,000 aborted streams, then 100 MB converted", async () => {
  for (let i = 0; i < 5000; i++) {
    const s = new zanver.ZanverStream({ mode: "a" });
    const w = s.writable.getWriter();
    s.readable.getReader().read().catch(() => {});
    await w.write(big5); // held: a short text is decided at its end
    await w.abort(new Error("stop"));
  }
  for (let i = 0; i < 5000; i++) {
    const s = zanver.createConvertStream({ mode: "b" });
    s.write(big5);
    s.destroy();
  }
  const unit = zanver.convert(big5, { mode: "j" }).output;
  const copies = Math.ceil(100e6 / big5.length);
  const input = Buffer.alloc(copies * big5.length);
  for (let i = 0; i < copies; i++) big5.copy(input, i * big5.length);
  const { output } = zanver.convert(input, { mode: "j" });
  assert.equal(output.length, copies * unit.length);
  for (let i = 0; i < copies; i += 9973) {
    assert.deepEqual(output.subarray(i * unit.length, (i + 1) * unit.length), unit, "copy " + i);
  }
  assert.deepEqual(output.subarray(output.length - unit.length), unit);
});
