// The package in a browser: the system's Chromium, headless, loads a page
// that imports the package's ES modules from a local server, with fetch
// taken away before the import; convert, ZanverStream, decode,
// DecoderStream, encode and EncoderStream give the program's bytes, and
// nothing is asked for but the package's own files.
//
//   ZANVER=build/zanver node --test js/test/browser.test.mjs
// (playwright-core from web/node_modules: `npm ci` in web/; skipped
// without it or without chromium.)
import test, { after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";

const js = path.resolve(path.dirname(new URL(import.meta.url).pathname), "..");
const top = path.resolve(js, "..");
const playwright = path.join(top, "web/node_modules/playwright-core/index.mjs");
const chromiumPath = (process.env.PATH || "").split(path.delimiter)
  .map((dir) => path.join(dir, "chromium")).find((file) => fs.existsSync(file));
const skip = !fs.existsSync(playwright) ? "no playwright-core in web/node_modules (npm ci in web/)"
  : !chromiumPath ? "no chromium on PATH" : false;

test("in Chromium, without fetching anything", { skip, timeout: 120000 }, async () => {
  const { chromium } = await import(playwright);
  const zanver = process.env.ZANVER;
  if (!zanver) throw new Error("set ZANVER to the zanver program");
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "zanver-js-browser-"));
  after(() => fs.rmSync(tmp, { recursive: true, force: true }));

  // The package's files, and the page that uses them.
  const files = {
    "/index.js": path.join(js, "index.js"),
    "/library.js": path.join(js, "library.js"),
    "/instantiate.js": path.join(js, "instantiate.js"),
    "/zanver_api.js": path.join(js, "zanver_api.js"),
    "/dist/zanver_wasm.js": path.join(js, "dist/zanver_wasm.js"),
  };
  const page = `<!doctype html><meta charset="utf-8"><link rel="icon" href="data:,"><script type="module">
    window.fetch = () => { throw new Error("fetch called"); };
    const z = await import("/index.js");
    window.run = async (bytes, options) => {
      const whole = z.convert(Uint8Array.from(bytes), options);
      const stream = new z.ZanverStream(options);
      const writer = stream.writable.getWriter();
      const parts = [];
      const reading = (async () => { for await (const c of stream.readable) parts.push(...c); })();
      for (let i = 0; i < bytes.length; i += 7) await writer.write(Uint8Array.from(bytes.slice(i, i + 7)));
      await writer.close();
      await reading;
      return { whole: Array.from(whole.output), streamed: parts, counts: whole.counts };
    };
    // The text decode gives and DecoderStream gives in chunks of 7 bytes,
    // and the bytes encode gives for it.
    window.utf8 = async (bytes, from, to) => {
      const text = z.decode(Uint8Array.from(bytes), { from });
      const stream = new z.DecoderStream({ from });
      const writer = stream.writable.getWriter();
      let streamed = "";
      const reading = (async () => { for await (const c of stream.readable) streamed += c; })();
      for (let i = 0; i < bytes.length; i += 7) await writer.write(Uint8Array.from(bytes.slice(i, i + 7)));
      await writer.close();
      await reading;
      const encoded = new Response(new Blob([text]).stream().pipeThrough(new TextDecoderStream())
        .pipeThrough(new z.EncoderStream({ to })));
      return { text, streamed, encoded: Array.from(z.encode(text, { to })),
        encodedStream: Array.from(new Uint8Array(await encoded.arrayBuffer())) };
    };
    document.body.dataset.ready = "yes";
  </script>`;
  const asked = [];
  const server = http.createServer((req, res) => {
    asked.push(req.url);
    if (req.url === "/") return res.writeHead(200, { "content-type": "text/html" }).end(page);
    if (files[req.url]) {
      return res.writeHead(200, { "content-type": "text/javascript" }).end(fs.readFileSync(files[req.url]));
    }
    return res.writeHead(404).end();
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  const base = "http://127.0.0.1:" + server.address().port;
  const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args });
  const errors = [];
  try {
    const tab = await browser.newPage();
    tab.on("pageerror", (e) => errors.push(e.message));
    await tab.goto(base + "/");
    await tab.waitForFunction(() => document.body.dataset.ready === "yes");
    for (const [name, mode] of [["sample-big5.txt", "a"], ["sample-sjis.txt", "b"]]) {
      const input = path.join(top, "examples", name);
      const out = path.join(tmp, "out");
      execFileSync(zanver, ["-y", "-" + mode, input, out]);
      const want = Array.from(fs.readFileSync(out));
      const got = await tab.evaluate(([b, m]) => window.run(b, { mode: m }), [Array.from(fs.readFileSync(input)), mode]);
      assert.deepEqual(got.whole, want, name + ": convert");
      assert.deepEqual(got.streamed, want, name + ": ZanverStream");
      assert.ok(got.counts.converted > 0, name + ": counts");
      // Into UTF-8, and that UTF-8 to the other code.
      const [from, to] = mode === "a" ? ["big5", "sjis"] : ["sjis", "big5"];
      const utf8 = execFileSync(zanver, ["-w", "-" + (from === "big5" ? "j" : "b"), input]);
      const back = path.join(tmp, "utf8");
      fs.writeFileSync(back, utf8);
      const encoded = Array.from(execFileSync(zanver, [to === "sjis" ? "-wj" : "-wb", back]));
      const text = await tab.evaluate(([b, f, t]) => window.utf8(b, f, t), [Array.from(fs.readFileSync(input)), from, to]);
      assert.equal(Buffer.from(text.text).toString("hex"), utf8.toString("hex"), name + ": decode");
      assert.equal(text.streamed, text.text, name + ": DecoderStream");
      assert.deepEqual(text.encoded, encoded, name + ": encode");
      assert.deepEqual(text.encodedStream, encoded, name + ": EncoderStream");
    }
  } finally {
    await browser.close();
    server.close();
  }
  assert.deepEqual(errors, []);
  assert.deepEqual(asked.sort(), ["/", "/dist/zanver_wasm.js", "/index.js", "/instantiate.js", "/library.js",
    "/zanver_api.js"]);
});
