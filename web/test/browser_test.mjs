// The page in a real browser (the system's Chromium, headless): opened
// from disk, given files, and its saved bytes compared with the program's
// output file for the same options; its detected code and counts checked
// against what the program writes. Every request other than the page
// itself is blocked and must never be tried.
//
//   ZANVER_PAGE=build/web/zanver.html ZANVER=build/zanver \
//   ZANVER_WASM=build/web/zanver.js node --test web/test/browser_test.mjs
//
// ZANVER_WEB_SCREENSHOT names where the screenshot goes (default: beside
// the page); ZANVER_WEB_BIG_MB the size of the large file (default 100).
import test, { after } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { chromium } from "playwright-core";
import {
  BIG5_LEADS, CODE, DIR, FLAG, REASON, SJIS_LEADS, firstDifference, loadLibrary, need,
  programOutput, random, sameBytes, textLikeBytes, tmp, top, uniformBytes,
} from "./support.mjs";
import { referenceCounts, loadDisplay } from "./reference.mjs";

const pagePath = path.resolve(need("ZANVER_PAGE"));
const pageUrl = pathToFileURL(pagePath).href;
const zanver = need("ZANVER");
const lib = await loadLibrary(need("ZANVER_WASM"));
const display = loadDisplay(path.join(top, "web/display_data.js"));
const screenshot = process.env.ZANVER_WEB_SCREENSHOT || path.join(path.dirname(pagePath), "screenshot.png");
const bigMiB = Number(process.env.ZANVER_WEB_BIG_MB || 100);

const MODES = ["a", "aj", "ab", "j", "b"];

function onPath(name) {
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    const file = path.join(dir, name);
    try { fs.accessSync(file, fs.constants.X_OK); return file; } catch { /* next */ }
  }
  throw new Error(name + " not found on PATH");
}

const profile = fs.mkdtempSync(path.join(tmp, "profile-"));
const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
  "--disable-background-networking", "--disable-component-update", "--disable-sync"];
if (process.getuid?.() === 0) args.push("--no-sandbox");
const context = await chromium.launchPersistentContext(profile, {
  executablePath: onPath("chromium"),
  headless: true,
  args,
  acceptDownloads: true,
  viewport: { width: 1100, height: 900 },
});
// Only the page's own file may load; anything else is refused and noted.
const allowed = new Set([pageUrl]);
const refused = [];
await context.route("**/*", (route) => {
  const url = route.request().url();
  if (allowed.has(url)) return route.continue();
  refused.push(url);
  return route.abort();
});
context.on("request", (request) => {
  const url = request.url();
  if (!allowed.has(url) && !url.startsWith("blob:") && !url.startsWith("data:")) refused.push(url);
});
const errors = [];

after(async () => { await context.close(); });

async function openPage(url = pageUrl) {
  const page = await context.newPage();
  page.on("pageerror", (e) => errors.push(e.message));
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  await page.goto(url);
  return page;
}

// What the page shows once its run number run is done, and the bytes its
// Save button gives.
async function shownAndSaved(page, run, timeout = 60000) {
  await page.waitForFunction((r) => Number(document.body.dataset.run) === r &&
    ["done", "error"].includes(document.body.dataset.state), run, { timeout });
  const state = await page.evaluate(() => ({
    state: document.body.dataset.state,
    status: document.getElementById("status").textContent,
    detected: { ...document.getElementById("detected").dataset },
    detectedText: document.getElementById("detected").textContent,
    summary: { ...document.getElementById("summary").dataset },
    counts: Object.fromEntries([...document.querySelectorAll("[data-count]")].map((e) => [e.dataset.count, Number(e.dataset.n)])),
    notes: { ...document.getElementById("counts-note").dataset },
    mismatch: Number(document.getElementById("lines").dataset.mismatch),
  }));
  assert.equal(state.state, "done", state.status);
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#save")]);
  const saved = path.join(tmp, "saved-" + Date.now());
  await download.saveAs(saved);
  state.savedPath = saved;
  state.savedName = download.suggestedFilename();
  return state;
}

// Converts a file in the page with the program's options; returns what the
// page shows and the bytes its Save button gives.
// The page is loaded afresh for each file, the settings made before the
// file is given.
async function convertInPage(page, file, mode, user, space, timeout = 60000, utf8 = false) {
  await page.goto(pageUrl);
  await page.check('input[name="mode"][value="' + mode + '"]');
  await page.setChecked("#opt-u", user);
  await page.setChecked("#opt-s", space);
  await page.setChecked("#opt-w", utf8);
  await page.setInputFiles("#file", file);
  return shownAndSaved(page, 1, timeout);
}

function programOptions(mode, user, space, utf8) {
  return ["-" + mode, ...(user ? ["-u"] : []), ...(space ? ["-s"] : []), ...(utf8 ? ["-w"] : [])];
}

const DIRECTION_OF = {
  a: (c) => (c === CODE.BIG5 ? DIR.TO_SJIS : c === CODE.SJIS ? DIR.TO_BIG5 : DIR.COPY),
  aj: (c) => (c === CODE.BIG5 ? DIR.TO_SJIS : DIR.COPY),
  ab: (c) => (c === CODE.SJIS ? DIR.TO_BIG5 : DIR.COPY),
  j: () => DIR.TO_SJIS,
  b: () => DIR.TO_BIG5,
  wj: () => DIR.UTF8_TO_SJIS,
  wb: () => DIR.UTF8_TO_BIG5,
};
// What -w makes of a direction.
const INTO_UTF8 = { [DIR.TO_SJIS]: DIR.BIG5_TO_UTF8, [DIR.TO_BIG5]: DIR.SJIS_TO_UTF8 };
// The name tag of each direction's output.
const TAG = { [DIR.TO_SJIS]: ".sjis", [DIR.TO_BIG5]: ".big5", [DIR.BIG5_TO_UTF8]: ".utf8", [DIR.SJIS_TO_UTF8]: ".utf8",
  [DIR.UTF8_TO_SJIS]: ".sjis", [DIR.UTF8_TO_BIG5]: ".big5" };

// The counts the program's -v line gives for a conversion: folded,
// without a counterpart, broken.
function programCounts(file, options) {
  const r = spawnSync(zanver, ["-y", "-v", ...options, file, path.join(tmp, "said.out")], { encoding: "latin1" });
  const m = /, ([\d,]+) folded, ([\d,]+) without a counterpart[^,\r]*(?:, ([\d,]+) PC-98[^,\r]*)?(?:, ([\d,]+) broken)?/.exec(r.stderr);
  assert.ok(m, "the program's -v line: " + r.stderr);
  const n = (s) => Number((s || "0").replace(/,/g, ""));
  return { folded: n(m[1]), missing: n(m[2]), broken: n(m[4]) };
}

// One case: the page's bytes are the program's; the detected code is the
// library's, with its deciding byte; the counts are what the program wrote.
async function checkCase(page, file, mode, user, space, utf8 = false) {
  const what = path.basename(file) + " " + programOptions(mode, user, space, utf8).join(" ");
  const got = await convertInPage(page, file, mode, user, space, 60000, utf8);
  const source = fs.readFileSync(file);
  const want = programOutput(zanver, file, programOptions(mode, user, space, utf8));
  return checkShown(got, what, file, source, want, mode, user, space, utf8);
}

// What the page showed for a conversion of file (bytes source) by the
// mode and settings, whose output the program writes as want.
function checkShown(got, what, file, source, want, mode, user, space, utf8) {
  const saved = fs.readFileSync(got.savedPath);
  assert.ok(sameBytes(saved, want), what + ": saved bytes differ from the program's at " + firstDifference(saved, want));

  const det = lib.detect([source], FLAG.DOS_TEXT | FLAG.DETECT_UTF8 | FLAG.DETECT_PLAUSIBLE | FLAG.DETECT_UTF16);
  assert.equal(got.detected.code, ["NONE", "SJIS", "BIG5"][det.code], what + ": detected code");
  assert.equal(got.detected.reason, Object.keys(REASON).find((k) => REASON[k] === det.reason), what + ": reason");
  if (det.reason === REASON.BYTE || det.reason === REASON.IMPLAUSIBLE || det.reason === REASON.OTHER_CODE) {
    const offset = Number(got.detected.offset);
    assert.equal(offset, det.offset, what + ": offset");
    assert.equal(Number(got.detected.byte), source[offset], what + ": the byte at the offset");
  }
  const asStored = (det.reason === REASON.UTF16_BOM || det.reason === REASON.NUL_BYTES) && mode.startsWith("a");
  const plain = asStored ? DIR.COPY_AS_STORED : DIRECTION_OF[mode](det.code);
  const dir = utf8 && INTO_UTF8[plain] !== undefined ? INTO_UTF8[plain] : plain;
  assert.equal(Number(got.summary.direction), dir, what + ": direction");
  assert.equal(Number(got.summary.outSize), want.length, what + ": size shown");
  assert.equal(got.mismatch, 0, what + ": the preview lost its way");

  const tag = TAG[dir] || ".copy";
  assert.ok(got.savedName.includes(tag), what + ": name " + got.savedName);
  fs.rmSync(got.savedPath);
  const copied = dir === DIR.COPY || dir === DIR.COPY_AS_STORED;
  if (dir > DIR.COPY_AS_STORED) {
    // Into UTF-8 or out of it: the counts of the program's -v line.
    const said = programCounts(file, programOptions(mode, user, space, utf8));
    assert.deepEqual({ folded: got.counts.folded, missing: got.counts.missing,
      broken: Number(got.notes.invalid) + Number(got.notes.lone) }, said, what + ": counts");
    return got;
  }
  // No counterpart: the places where -s changes the program's output, two
  // bytes each. Converted and folded: the program's output read back.
  let missing = 0;
  if (!copied) {
    const other = programOutput(zanver, file, programOptions(mode, user, !space));
    assert.equal(other.length, want.length);
    for (let i = 0; i < want.length; i++) if (want[i] !== other[i]) missing++;
    missing /= 2;
  }
  assert.equal(got.counts.missing, missing, what + ": without a counterpart");
  const ref = referenceCounts(source, want, copied ? DIR.COPY : dir, space, display);
  assert.equal(ref.missing, missing, what + ": the reference reading of the output");
  assert.deepEqual({ converted: got.counts.converted, folded: got.counts.folded },
    { converted: ref.converted, folded: ref.folded }, what + ": counts");
  assert.equal(Number(got.notes.invalid), ref.invalid, what + ": pairs copied");
  return got;
}

function writeInput(name, bytes) {
  const file = path.join(tmp, name);
  fs.writeFileSync(file, bytes);
  return file;
}

test("the guard sees a request that is not the page's", { timeout: 60000 }, async () => {
  const page = await context.newPage();
  await page.goto("about:blank");
  await page.evaluate(() => fetch("http://192.0.2.1/probe").catch(() => null));
  // Seen by both the route and the request listener.
  assert.deepEqual([...new Set(refused.splice(0))], ["http://192.0.2.1/probe"]);
  await page.close();
});

// index.html, opened from the repository, says it is the source and
// names the page to open; the built page leaves that out.
test("the source says so; the page does not", () => {
  const source = fs.readFileSync(path.join(top, "web", "index.html"), "utf8");
  assert.match(source, /id="source-note"[^]*web\/build\.sh[^]*build\/web\/zanver\.html/);
  assert.doesNotMatch(fs.readFileSync(pagePath, "utf8"), /source-note/);
});

test("the example files, in every mode and setting", { timeout: 600000 }, async () => {
  const page = await openPage();
  // And UTF-16, which the analysing modes copy byte for byte.
  const utf16 = path.join(tmp, "utf-16.txt");
  fs.writeFileSync(utf16, Buffer.concat([Buffer.from([0xFF, 0xFE]), Buffer.from("\u4e1a\r\nline\n", "utf16le")]));
  for (const file of [path.join(top, "examples", "sample-big5.txt"), path.join(top, "examples", "sample-sjis.txt"), utf16]) {
    for (const mode of MODES) {
      for (const [user, space] of [[false, false], [true, false], [false, true], [true, true]]) {
        await checkCase(page, file, mode, user, space);
      }
    }
  }
  await page.close();
});

test("random inputs of every byte value", { timeout: 600000 }, async () => {
  const page = await openPage();
  const inputs = [
    writeInput("uniform.bin", uniformBytes(1 << 18, 101)),
    writeInput("big5-like.txt", textLikeBytes(1 << 18, 102, BIG5_LEADS)),
    writeInput("sjis-like.txt", textLikeBytes(1 << 18, 103, SJIS_LEADS)),
    writeInput("ascii-then-pairs.txt", Buffer.concat([Buffer.from("plain text\r\n".repeat(50)),
      textLikeBytes(4096, 104, [...BIG5_LEADS, ...SJIS_LEADS])])),
    writeInput("ends-on-a-lead.txt", Uint8Array.of(0x41, 0x42, 0xA4, 0x40, 0x0D, 0x0A, 0xA4)),
    writeInput("stops-at-1a.txt", Uint8Array.of(0x88, 0xEA, 0x0A, 0x81, 0x1A, 0x41, 0x42)),
    // Half-width katakana: with their marks (ｶﾞ ﾊﾟ make one character, ｦﾞ
    // ﾜﾞ do not), across a CR LF and a CR, and at the end.
    writeInput("half-width-kana.txt", Uint8Array.of(0x88, 0xEA, 0xB6, 0xDE, 0xCA, 0xDF, 0xA6, 0xDE,
      0xDC, 0xDE, 0x0D, 0x0A, 0xB1, 0x0D, 0xDE, 0xDF, 0xB1)),
    writeInput("empty.txt", new Uint8Array(0)),
  ];
  const next = random(105);
  for (const file of inputs) {
    for (const mode of MODES) {
      const user = (next() & 1) === 1;
      await checkCase(page, file, mode, user, !user);
    }
  }
  await page.close();
});

const SETTINGS = [[false, false], [true, false], [false, true], [true, true]];

test("UTF-8 output (-w) in every mode and setting", { timeout: 600000 }, async () => {
  const page = await openPage();
  const utf8 = writeInput("utf-8.txt", Buffer.from("UTF-8: \u65e5\u672c\u8a9e, \u7e41\u9ad4\u4e2d\u6587\n".repeat(10)));
  // Half-width katakana, NEC row 13, a box piece, a user-defined code, a
  // pair for no character; the BIG5 extension area, a pair for no
  // character and a lead byte at the end.
  const sjis = writeInput("sjis-edges.txt", Uint8Array.of(0xB6, 0xDE, 0xB1, 0x87, 0x40, 0x86, 0xA2, 0xEB, 0xA3,
    0x85, 0x40, 0x0D, 0x0A, 0x88, 0xEA));
  const big5 = writeInput("big5-edges.txt", Uint8Array.of(0xA4, 0x40, 0xC6, 0xA1, 0xC8, 0xFE, 0xA7, 0x41, 0x0A,
    0x80, 0xA4, 0x0A, 0xA4));
  const files = [path.join(top, "examples", "sample-big5.txt"), path.join(top, "examples", "sample-sjis.txt"),
    sjis, big5, utf8];
  for (const file of files) {
    for (const mode of MODES) {
      for (const [user, space] of mode === "a" || mode === "j" ? SETTINGS : [[false, false]]) {
        const got = await checkCase(page, file, mode, user, space, true);
        if (got.summary.direction === String(DIR.BIG5_TO_UTF8)) {
          assert.match(await page.evaluate(() => document.getElementById("conversion").textContent),
            /^Converted BIG5 \(繁體中文\) → UTF-8: /);
        }
      }
    }
  }
  await page.close();
});

test("UTF-8 to Shift-JIS and BIG5 (-wj, -wb), -w changing nothing", { timeout: 600000 }, async () => {
  const page = await openPage();
  const text = "\ufeffUTF-8: \u8aaa\u4f60\u30a2\u5186\u2460\u{1f600}\u20ac \uff76\uff9e\uff8a\uff9f \u2500\r\nx\ry\n";
  const files = [
    writeInput("kinds.utf8.txt", Buffer.from(text.repeat(5))),
    writeInput("big5-as.utf8.txt", programOutput(zanver, path.join(top, "examples", "sample-big5.txt"), ["-w", "-j"])),
    // Ill-formed: cut, overlong, a surrogate, beyond U+10FFFF, stray, cut
    // at the end.
    writeInput("broken.utf8.txt", Uint8Array.of(0x41, 0xE4, 0xB8, 0x0A, 0xC0, 0x80, 0xED, 0xA0, 0x80, 0xF4, 0x90, 0x80,
      0x80, 0x80, 0xE4, 0xB8, 0x80, 0xF0, 0x9F, 0x98)),
  ];
  for (const file of files) {
    for (const mode of ["wj", "wb"]) {
      for (const [user, space] of SETTINGS) await checkCase(page, file, mode, user, space, user && !space);
    }
  }
  await page.close();
});

test("pasted text to Shift-JIS and BIG5", { timeout: 120000 }, async () => {
  const page = await openPage();
  const text = "貼上的文字：你好 \u{1f600}\nテキスト ｶﾞ\n";
  const file = writeInput("pasted.txt", Buffer.from(text));
  await page.fill("#text", text);
  let run = 0;
  for (const [button, mode, user] of [["#text-sjis", "wj", false], ["#opt-u", "wj", true], ["#text-big5", "wb", true]]) {
    await page.click(button);
    const got = await shownAndSaved(page, ++run);
    assert.equal(await page.evaluate(() => document.querySelector('input[name="mode"]:checked').value), mode);
    const want = programOutput(zanver, file, programOptions(mode, user, false, false));
    checkShown(got, "pasted " + mode, file, Buffer.from(text), want, mode, user, false, false);
    assert.equal(got.savedName, mode === "wj" ? "pasted.sjis.txt" : "pasted.big5.txt");
  }
  await page.close();
});

test("UTF-8 files are copied in the analysing modes", { timeout: 120000 }, async () => {
  const page = await openPage();
  const text = "UTF-8: 日本語のテキスト, 繁體中文, ½\n".repeat(20);
  for (const [name, bytes] of [["utf8.txt", Buffer.from(text)], ["utf8-bom.txt", Buffer.from("\uFEFFhello\n")]]) {
    const file = writeInput(name, bytes);
    for (const mode of ["a", "aj", "ab"]) {
      const got = await checkCase(page, file, mode, false, false);
      assert.equal(got.summary.direction, String(DIR.COPY), name);
    }
  }
  await page.close();
});

test("the legend, a copy the mode chose, the extension area's kana", { timeout: 120000 }, async () => {
  const page = await openPage();
  // ア and ｶﾞ become kana of the BIG5 extension area, 一 a hanzi, the box
  // piece 0x86A2 a special code.
  const file = writeInput("kana.txt", Uint8Array.of(0x83, 0x41, 0xB6, 0xDE, 0x88, 0xEA, 0x86, 0xA2, 0x0D, 0x0A));
  await page.setViewportSize({ width: 360, height: 800 });
  await checkCase(page, file, "a", false, false);
  const shown = await page.evaluate(() => {
    // The lines a legend swatch and its label take.
    const lines = (mark) => {
      const range = document.createRange();
      range.setStartBefore(mark);
      range.setEndAfter(mark.nextSibling);
      // A rect that starts below every earlier one starts a new line.
      let n = 0, bottom = -Infinity;
      for (const r of [...range.getClientRects()].sort((x, y) => x.top - y.top)) {
        if (r.top >= bottom - 1) n++;
        bottom = Math.max(bottom, r.bottom);
      }
      return n;
    };
    const marked = (column, kind) => [...document.querySelectorAll("#lines .line > div:nth-child(" + column + ") span")]
      .filter((el) => el.className === kind).map((el) => el.textContent).join("");
    return {
      legend: [...document.querySelectorAll(".legend .mark")].map((el) =>
        [el.textContent + el.nextSibling.textContent.trim(), lines(el)]),
      kana: marked(2, "kana"),
      special: marked(1, "special"),
    };
  });
  assert.equal(shown.legend.length, 6);
  for (const [label, n] of shown.legend) assert.equal(n, 1, "legend item on " + n + " lines: " + label);
  assert.equal(shown.kana, "アガ");
  assert.equal(shown.special, "─");
  await page.setViewportSize({ width: 1100, height: 900 });

  for (const [mode, name, bytes] of [["aj", "sjis-copied.txt", Uint8Array.of(0x88, 0xEA, 0x0A)],
    ["ab", "big5-copied.txt", Uint8Array.of(0xA4, 0x40, 0x0A)]]) {
    const copied = writeInput(name, bytes);
    await checkCase(page, copied, mode, false, false);
    const text = await page.evaluate(() => document.getElementById("conversion").textContent);
    assert.match(text, new RegExp("^Copied: -" + mode + " converts only .*, so it chose to leave this"), text);
  }
  await page.close();
});

test("text in another code is copied in the analysing modes", { timeout: 120000 }, async () => {
  const page = await openPage();
  // EUC-JP: "no tekisuto" (hiragana and katakana), then Windows Shift-JIS
  // with IBM extension codes (yama-saki san, taka-hashi), which converts.
  const eucJp = Buffer.from("A4CEA5C6A5ADA5B9A5C8A1A2".repeat(12) + "0A", "hex");
  const windows = Buffer.from("8E52FAB182B382F10AFBFC8BB40AFA40FA58FC4BF0400A", "hex");
  for (const [name, bytes, copied] of [["euc-jp.txt", eucJp, true], ["windows-sjis.txt", windows, false]]) {
    const file = writeInput(name, bytes);
    for (const mode of ["a", "aj", "ab"]) {
      const got = await checkCase(page, file, mode, false, false);
      if (copied) {
        assert.equal(got.summary.direction, String(DIR.COPY), name);
        assert.equal(got.detected.reason, "IMPLAUSIBLE", name);
        assert.equal(got.detected.scanned, "BIG5", name);
        assert.equal(got.detected.implausible, "no-low-trails", name);
        assert.match(got.detectedText, /looks like another code, such as GB2312, EUC-JP or EUC-KR: copied/);
      }
    }
  }
  await page.close();
});

// Resident memory of this test's browser: the process started with its
// profile and every process below it, from /proc.
function browserMemory() {
  const all = new Map();
  for (const pid of fs.readdirSync("/proc").filter((p) => /^\d+$/.test(p))) {
    try {
      const cmd = fs.readFileSync("/proc/" + pid + "/cmdline", "utf8");
      const status = fs.readFileSync("/proc/" + pid + "/status", "utf8");
      all.set(pid, {
        pid,
        ppid: /PPid:\s+(\d+)/.exec(status)[1],
        status,
        ours: cmd.includes("--user-data-dir=" + profile),
        renderer: cmd.includes("--type=renderer"),
      });
    } catch { /* gone */ }
  }
  const mine = new Set([...all.values()].filter((p) => p.ours).map((p) => p.pid));
  for (let grew = true; grew;) {
    grew = false;
    for (const p of all.values()) {
      if (!mine.has(p.pid) && mine.has(p.ppid)) { mine.add(p.pid); grew = true; }
    }
  }
  // Proportional set sizes: memory shared between the processes counted
  // once.
  return [...mine].map((pid) => {
    const p = all.get(pid);
    let rollup = "";
    try { rollup = fs.readFileSync("/proc/" + pid + "/smaps_rollup", "utf8"); } catch { /* gone */ }
    const kb = /^Pss:\s+(\d+)/m.exec(rollup) || /VmRSS:\s+(\d+)/.exec(p.status);
    return { pid, renderer: p.renderer, rss: Number(kb ? kb[1] : 0) * 1024 };
  });
}

test(bigMiB + " MB file: the program's bytes, the page responsive", { timeout: 900000 }, async () => {
  const file = path.join(tmp, "big.txt");
  const block = textLikeBytes(1 << 20, 201, BIG5_LEADS);
  const fd = fs.openSync(file, "w");
  for (let i = 0; i < bigMiB; i++) {
    block[0] = 0xA4; block[1] = 0x40;   // decided as BIG5 at once
    fs.writeSync(fd, block);
    block.reverse();
  }
  fs.closeSync(fd);
  const page = await openPage();
  const idle = browserMemory().reduce((s, p) => s + p.rss, 0);
  // The page must keep answering while the worker converts.
  let peak = 0, rendererPeak = 0, maxLag = 0, samples = 0;
  let running = true;
  const sampler = (async () => {
    while (running) {
      const procs = browserMemory();
      peak = Math.max(peak, procs.reduce((s, p) => s + p.rss, 0));
      rendererPeak = Math.max(rendererPeak, ...procs.filter((p) => p.renderer).map((p) => p.rss), 0);
      const t = Date.now();
      await page.evaluate(() => document.getElementById("progress").value).catch(() => 0);
      maxLag = Math.max(maxLag, Date.now() - t);
      samples++;
      await new Promise((r) => setTimeout(r, 100));
    }
  })();
  const got = await convertInPage(page, file, "a", false, false, 600000);
  running = false;
  await sampler;
  const want = path.join(tmp, "big.out");
  fs.rmSync(want, { force: true });
  const { execFileSync } = await import("node:child_process");
  execFileSync(zanver, ["-y", "-a", file, want]);
  const a = fs.openSync(got.savedPath, "r"), b = fs.openSync(want, "r");
  const ba = Buffer.alloc(1 << 22), bb = Buffer.alloc(1 << 22);
  let offset = 0;
  for (;;) {
    const na = fs.readSync(a, ba, 0, ba.length, offset), nb = fs.readSync(b, bb, 0, bb.length, offset);
    assert.equal(na, nb, "sizes differ near " + offset);
    if (na === 0) break;
    assert.ok(ba.subarray(0, na).equals(bb.subarray(0, nb)), "bytes differ in the block at " + offset);
    offset += na;
  }
  fs.closeSync(a); fs.closeSync(b);
  assert.equal(got.summary.direction, String(DIR.TO_SJIS));
  const figures = {
    input_mib: bigMiB,
    convert_ms: Number(got.summary.ms),
    worker_ms: JSON.parse(got.summary.times),
    browser_pss_idle_mib: Math.round(idle / 1048576),
    browser_pss_peak_mib: Math.round(peak / 1048576),
    renderer_pss_peak_mib: Math.round(rendererPeak / 1048576),
    longest_page_answer_ms: maxLag,
    samples,
  };
  console.log("figures " + JSON.stringify(figures));
  fs.writeFileSync(path.join(path.dirname(pagePath), "figures.json"), JSON.stringify(figures, null, 1) + "\n");
  assert.ok(maxLag < 2000, "the page did not answer for " + maxLag + " ms");
  fs.rmSync(got.savedPath);
  fs.rmSync(file);
  fs.rmSync(want);
  await page.close();
});

test("keyboard only: mode, settings and Save", { timeout: 120000 }, async () => {
  const page = await openPage();
  // Tab reaches the file input first.
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement.id), "file");
  await page.setInputFiles("#file", path.join(top, "examples/sample-big5.txt"));
  await page.waitForFunction(() => document.body.dataset.state === "done");
  // Past the text box and its buttons to the modes; the arrow key picks
  // the next one (-aj) and converts again.
  for (const id of ["text", "text-sjis", "text-big5"]) {
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement.id), id);
  }
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement.value), "a");
  const run = await page.evaluate(() => Number(document.body.dataset.run));
  await page.keyboard.press("ArrowDown");
  await page.waitForFunction((r) => Number(document.body.dataset.run) > r && document.body.dataset.state === "done", run);
  assert.equal(await page.evaluate(() => document.querySelector('input[name="mode"]:checked').value), "aj");
  let found = false;
  for (let i = 0; i < 10 && !found; i++) {
    await page.keyboard.press("Tab");
    found = await page.evaluate(() => document.activeElement.id === "save");
  }
  assert.ok(found, "Tab reaches Save");
  const [download] = await Promise.all([page.waitForEvent("download"), page.keyboard.press("Enter")]);
  assert.equal(download.suggestedFilename(), "sample-big5.sjis.txt");
  await page.close();
});

test("a file dropped on the page", { timeout: 60000 }, async () => {
  const page = await openPage();
  const bytes = [...fs.readFileSync(path.join(top, "examples/sample-sjis.txt"))];
  await page.evaluate((data) => {
    const dt = new DataTransfer();
    dt.items.add(new File([Uint8Array.from(data)], "dropped.txt"));
    document.getElementById("drop").dispatchEvent(new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, bytes);
  await page.waitForFunction(() => document.body.dataset.state === "done");
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#save")]);
  assert.equal(download.suggestedFilename(), "dropped.big5.txt");
  const saved = path.join(tmp, "dropped-" + Date.now());
  await download.saveAs(saved);
  assert.ok(sameBytes(fs.readFileSync(saved), programOutput(zanver, path.join(top, "examples/sample-sjis.txt"), ["-a"])));
  await page.close();
});

test("a phone's width: nothing wider than the screen; the screenshot", { timeout: 120000 }, async () => {
  const page = await openPage();
  await page.setViewportSize({ width: 390, height: 800 });
  await convertInPage(page, path.join(top, "examples/sample-sjis.txt"), "a", false, false);
  const widths = await page.evaluate(() => [document.documentElement.scrollWidth, window.innerWidth]);
  assert.ok(widths[0] <= widths[1], "page " + widths[0] + " px wide on a " + widths[1] + " px screen");
  // A BIG5 letter with a character folded, one without a counterpart and
  // box pieces, for the screenshot.
  await page.setViewportSize({ width: 1000, height: 900 });
  const text = "示範信 (BIG5)\n\n你好嗎？她說：「今天的天氣很好。」\n" +
    "┌──────┐\n│國語與台灣│\n└──────┘\n";
  const big5 = new Map([...display.big5Chars].map(([code, ch]) => [ch, code]).reverse());
  const bytes = [];
  for (const ch of text) {
    if (ch.charCodeAt(0) < 0x80) bytes.push(...(ch === "\n" ? [0x0D, 0x0A] : [ch.charCodeAt(0)]));
    else bytes.push(big5.get(ch) >> 8, big5.get(ch) & 0xFF);
  }
  const demo = writeInput("letter.txt", Uint8Array.from(bytes));
  const got = await convertInPage(page, demo, "a", false, false);
  assert.ok(got.counts.folded > 0 && got.counts.missing > 0, "the letter shows both marks");
  await page.click("#mark-next");
  await page.screenshot({ path: screenshot, fullPage: true });
  await page.close();
});

test("from a static web server too", { timeout: 120000 }, async () => {
  const http = await import("node:http");
  const asked = [];
  const server = http.createServer((req, res) => {
    asked.push(req.url);
    if (req.url !== "/zanver.html") { res.writeHead(404).end(); return; }
    res.writeHead(200, { "content-type": "text/html; charset=utf-8" }).end(fs.readFileSync(pagePath));
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  const url = "http://127.0.0.1:" + server.address().port + "/zanver.html";
  allowed.add(url);
  const page = await openPage(url);
  const input = path.join(top, "examples/sample-big5.txt");
  await page.setInputFiles("#file", input);
  await page.waitForFunction(() => document.body.dataset.state === "done");
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#save")]);
  const saved = path.join(tmp, "served-" + Date.now());
  await download.saveAs(saved);
  assert.ok(sameBytes(fs.readFileSync(saved), programOutput(zanver, input, ["-a"])));
  assert.deepEqual(asked, ["/zanver.html"]);
  await page.close();
  server.close();
});

test("no request other than the page's own file, no script error", () => {
  assert.deepEqual(refused, []);
  assert.deepEqual(errors, []);
});
