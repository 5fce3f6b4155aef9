// ZANVER's page: takes a file (or pasted text, as UTF-8) and the settings,
// has the worker convert it, and shows what came out. The worker's source comes with the page
// (ZANVER_WORKER_SOURCE), so nothing is fetched.
/* global ZANVER_WORKER_SOURCE */
"use strict";
(() => {
  const $ = (id) => document.getElementById(id);
  const CODE = { 0: "neither code", 1: "Shift-JIS (シフトJIS)", 2: "BIG5 (繁體中文)" };
  const SIDE = { 0: "UTF-8", 1: "Shift-JIS (シフトJIS)", 2: "BIG5 (繁體中文)" };
  // The code read and the code written (0: UTF-8) of each direction that
  // converts.
  const SIDES = { 1: [2, 1], 2: [1, 2], 4: [2, 0], 5: [1, 0], 6: [0, 1], 7: [0, 2] };
  const REASON = { NOTHING: 0, BYTE: 1, UTF8_BOM: 2, UTF8: 3, IMPLAUSIBLE: 4, UTF16_BOM: 5, NUL_BYTES: 6, OTHER_CODE: 7 };
  const REASON_NAMES = ["NOTHING", "BYTE", "UTF8_BOM", "UTF8", "IMPLAUSIBLE", "UTF16_BOM", "NUL_BYTES", "OTHER_CODE"];
  // The tests a decision failed, in words.
  const FAILED = { "broken-leads": "broken characters", "no-low-trails": "no second bytes 0x40-0x7E",
    "few-level1": "few level 1 characters", "many-low-trails": "almost all second bytes 0x40-0x7E" };
  const COPY_AS_STORED = 3;
  const workerUrl = URL.createObjectURL(new Blob([ZANVER_WORKER_SOURCE], { type: "text/javascript" }));

  let worker = null;
  let file = null;
  let run = 0;
  let saved = null;           // { blob, name, url }
  let marks = [];
  let markAt = -1;

  const hex2 = (b) => b.toString(16).toUpperCase().padStart(2, "0");
  const number = (n) => n.toLocaleString("en-US");
  function size(n) {
    if (n < 1024) return n + " bytes";
    if (n < 1024 * 1024) return (n / 1024).toFixed(1) + " KiB";
    return (n / 1048576).toFixed(1) + " MiB";
  }

  function settings() {
    return {
      mode: document.querySelector('input[name="mode"]:checked').value,
      user: $("opt-u").checked,
      space: $("opt-s").checked,
      utf8: $("opt-w").checked,
    };
  }

  // name.txt -> name.sjis.txt (or .big5, .utf8, or .copy for a copy); a
  // tag that names the source code is replaced.
  function outputName(name, direction) {
    const tag = SIDES[direction] ? ["utf8", "sjis", "big5"][SIDES[direction][1]] : "copy";
    let base = name.replace(/[\\/:*?"<>|]/g, "_") || "text";
    let ext = ".txt";
    const dot = base.lastIndexOf(".");
    if (dot > 0) {
      ext = base.slice(dot);
      base = base.slice(0, dot);
    }
    if (/^\.(big5|b5|sjis|sj|utf8|utf-8|copy)$/i.test(ext)) ext = ".txt";
    base = base.replace(/\.(big5|b5|sjis|sj|utf8|utf-8|copy)$/i, "");
    return base + "." + tag + ext;
  }

  function setState(state) {
    document.body.dataset.state = state;
    document.body.dataset.run = String(run);
  }

  function status(text) { $("status").textContent = text; }

  function start() {
    if (!file) return;
    if (worker) worker.terminate();
    run++;
    const id = run;
    worker = new Worker(workerUrl);
    worker.onmessage = (e) => { if (id === run) message(e.data); };
    worker.onerror = (e) => {
      if (id !== run) return;
      status("The conversion failed: " + (e.message || "the worker stopped"));
      setState("error");
    };
    setState("working");
    status("Reading " + file.name + "…");
    $("progress").hidden = false;
    $("progress").value = 0;
    $("save").disabled = true;
    worker.postMessage({ file, ...settings() });
  }

  function message(m) {
    if (m.type === "progress") {
      const part = m.total ? m.done / m.total : 1;
      // Detection reads up to its answer, conversion reads everything.
      $("progress").value = m.phase === "detect" ? part * 0.1 : m.phase === "convert" ? 0.1 + part * 0.9 : 1;
      const what = m.phase === "detect" ? "Detecting" : m.phase === "convert" ? "Converting" : "Preparing the preview";
      status(what + "… " + Math.floor(part * 100) + " % of " + size(m.total));
      return;
    }
    if (m.type === "error") {
      status("The conversion failed: " + m.message);
      $("progress").hidden = true;
      setState("error");
      return;
    }
    done(m);
  }

  function detectedText(d, mode) {
    let text;
    if (d.reason === REASON.BYTE) {
      text = "Detected " + CODE[d.code] + ": decided by the byte 0x" + hex2(d.byte) +
        " at offset " + number(d.offset) + " (0x" + d.offset.toString(16).toUpperCase() + ")";
      text += d.code === 1 ? ", which begins a character only in Shift-JIS." : ", which begins a character only in BIG5.";
    } else if (d.reason === REASON.IMPLAUSIBLE || d.reason === REASON.OTHER_CODE) {
      const taken = d.scanned === 1 ? "Shift-JIS" : "BIG5";
      const failed = d.implausible.map((t) => FAILED[t] || t).join(", ");
      text = "Not " + taken + " after all: the byte 0x" + hex2(d.byte) + " at offset " + number(d.offset) +
        " points to " + taken + ", but the first 64 KiB do not read as it (" + failed + ")";
      if (d.reason === REASON.OTHER_CODE) {
        text += "; they read well as " + (d.code === 1 ? "Shift-JIS" : "BIG5") + ", the other code, which is taken instead.";
      } else {
        text += ", nor as the other code, so the file looks like another code, such as " +
          (d.implausible.includes("no-low-trails") ? "GB2312, EUC-JP or EUC-KR"
            : d.implausible.includes("few-level1") || d.implausible.includes("many-low-trails")
              ? "Latin-2 or Cyrillic" : "a code of neither") + ": copied.";
      }
    } else if (d.reason === REASON.UTF16_BOM) {
      text = "Detected UTF-16 or UTF-32: the file starts with a byte-order mark, so it is neither code and is copied byte for byte.";
    } else if (d.reason === REASON.NUL_BYTES) {
      text = "Detected UTF-16 or other text with 0x00 bytes: one byte in eight or more of the first 64 KiB is 0x00, " +
        "so it is neither code and is copied byte for byte.";
    } else if (d.reason === REASON.UTF8_BOM) {
      text = "Detected UTF-8: the file starts with the byte-order mark EF BB BF, so it is neither code.";
    } else if (d.reason === REASON.UTF8) {
      text = "Detected UTF-8: the start of the file is well-formed UTF-8 with characters of three or four bytes, " +
        "or two of two or more, so it is neither code.";
    } else {
      text = "Nothing decisive: no byte up to the end begins a character of only one of the two codes.";
    }
    if (mode === "j" || mode === "b") text += " (-" + mode + " converts in any case.)";
    if (mode === "wj" || mode === "wb") text += " (-" + mode + " reads the file as UTF-8 in any case.)";
    return text;
  }

  // Why a run copied: -aj and -ab leave a file of the code they don't
  // convert from as it is.
  function copiedText(d, mode) {
    if ((mode === "aj" && d.code === 1) || (mode === "ab" && d.code === 2)) {
      return "Copied: -" + mode + " converts only " + (mode === "aj" ? "BIG5" : "Shift-JIS") +
        ", so it chose to leave this " + SIDE[d.code] + " file as it is";
    }
    return "Copied";
  }

  function done(m) {
    $("progress").value = 1;
    $("progress").hidden = true;
    const { mode } = settings();
    const d = m.detected;
    const det = $("detected");
    det.textContent = detectedText(d, mode);
    det.dataset.code = ["NONE", "SJIS", "BIG5"][d.code];
    det.dataset.reason = REASON_NAMES[d.reason];
    const byteKnown = d.reason === REASON.BYTE || d.reason === REASON.IMPLAUSIBLE || d.reason === REASON.OTHER_CODE;
    det.dataset.offset = byteKnown ? String(d.offset) : "";
    det.dataset.byte = byteKnown ? String(d.byte) : "";
    det.dataset.scanned = byteKnown ? ["NONE", "SJIS", "BIG5"][d.scanned] : "";
    det.dataset.implausible = d.implausible.join(" ");

    const seconds = (m.ms / 1000).toFixed(m.ms < 10000 ? 2 : 1);
    $("conversion").textContent = (m.direction === 0
      ? copiedText(d, mode) + ": only the text rules applied (CR dropped, 0x1A ends, line ends CR LF)"
      : m.direction === COPY_AS_STORED ? "Copied byte for byte: no text rules (every CR, 0x1A and line end as it was)"
      : "Converted " + SIDE[SIDES[m.direction][0]] + " → " + SIDE[SIDES[m.direction][1]]) +
      ": " + size(m.inSize) + " in, " + size(m.outSize) + " out, " + seconds + " s.";
    const summary = $("summary");
    summary.hidden = false;
    summary.dataset.direction = String(m.direction);
    summary.dataset.outSize = String(m.outSize);
    summary.dataset.ms = String(Math.round(m.ms));
    summary.dataset.times = JSON.stringify(m.times);
    for (const dd of document.querySelectorAll("[data-count]")) {
      dd.textContent = number(m.counts[dd.dataset.count]);
      dd.dataset.n = String(m.counts[dd.dataset.count]);
    }
    const notes = [];
    const [from, to] = SIDES[m.direction] || [d.code, d.code];
    if (m.counts.user) {
      notes.push(number(m.counts.user) + " of the converted characters " +
        (to === 0 ? "read from PC-98 user-defined codes." : "written as PC-98 user-defined codes."));
    }
    if (m.counts.invalid) {
      notes.push(number(m.counts.invalid) + (from === 0 ? " ill-formed UTF-8 sequences: each written as **."
        : to === 0 ? " lead bytes followed by a byte that cannot end a character: each written as U+FFFD, the byte after it as itself."
          : " lead bytes followed by a byte that cannot end a character: both copied as they stand."));
    }
    if (m.counts.lone) {
      notes.push(from === 0 ? "The last character, cut by the end of the file, is written as **."
        : "The last byte, a lead byte without its second byte, is written " + (to === 0 ? "as U+FFFD." : "alone."));
    }
    $("counts-note").textContent = notes.join(" ");
    $("counts-note").dataset.invalid = String(m.counts.invalid);
    $("counts-note").dataset.lone = String(m.counts.lone);

    if (saved) URL.revokeObjectURL(saved.url);
    saved = { blob: m.blob, name: outputName(file.name, m.direction), url: URL.createObjectURL(m.blob) };
    const save = $("save");
    save.textContent = "Save " + saved.name + " (" + size(m.outSize) + ")";
    save.disabled = false;

    showPreview(m);
    status("Done: " + file.name + ".");
    setState("done");
  }

  function showPreview(m) {
    const sides = SIDES[m.direction];
    const utf8 = m.detected.reason === REASON.UTF8_BOM || m.detected.reason === REASON.UTF8;
    const from = sides ? sides[0] : m.detected.code || (utf8 ? 0 : -1);
    $("src-head").textContent = "Source" + (SIDE[from] ? ": " + SIDE[from] : "");
    $("dst-head").textContent = "Result" + (m.direction === COPY_AS_STORED ? ": copied byte for byte"
      : sides ? ": " + SIDE[sides[1]]
      : SIDE[from] ? ": copied, " + SIDE[from] + " as it is" : ": copied");
    const box = $("lines");
    box.textContent = "";
    marks = [];
    markAt = -1;
    const frag = document.createDocumentFragment();
    const marked = { miss: 1, fold: 1, user: 1 };
    for (const [src, dst] of m.preview.lines) {
      const line = document.createElement("div");
      line.className = "line";
      const cols = [src, dst].map((pieces, side) => {
        const col = document.createElement("div");
        let n = 0;
        for (const [text, kind, title] of pieces) {
          if (!kind) { col.append(text); continue; }
          const span = document.createElement("span");
          span.className = kind;
          span.textContent = text;
          if (title) span.title = title;
          if (marked[kind] && (side === 0 || n < line.sourceMarks)) {
            // Source and result marks of one line pair up in order.
            const at = (side === 0 ? marks.length : line.firstMark + n);
            span.dataset.m = String(at);
            if (side === 0) marks.push(title);
            n++;
          }
          col.append(span);
        }
        if (side === 0) {
          line.firstMark = marks.length - n;
          line.sourceMarks = n;
        }
        return col;
      });
      line.append(cols[0], cols[1]);
      frag.append(line);
    }
    box.append(frag);
    box.dataset.mismatch = String(m.preview.mismatch);
    const notes = [];
    if (m.preview.truncated) notes.push("The preview shows the start of the file only; the saved file holds all of it.");
    if (m.preview.mismatch) notes.push("The preview could not follow the result everywhere (" + m.preview.mismatch + " places); the saved file is the library's output all the same.");
    $("preview-note").textContent = notes.join(" ");
    $("mark-prev").disabled = $("mark-next").disabled = marks.length === 0;
    $("mark-info").textContent = marks.length ? number(marks.length) + " marked characters in the preview." : "No marked characters in the preview.";
    $("preview").hidden = false;
  }

  function showMark(i) {
    for (const el of document.querySelectorAll(".lines .current")) el.classList.remove("current");
    markAt = i;
    const els = document.querySelectorAll('.lines [data-m="' + i + '"]');
    els.forEach((el) => el.classList.add("current"));
    if (els[0]) els[0].scrollIntoView({ block: "nearest" });
    $("mark-info").textContent = (i + 1) + " of " + number(marks.length) + ": " + marks[i];
  }

  function step(by) {
    if (!marks.length) return;
    showMark((markAt + by + marks.length) % marks.length);
  }

  function take(f) {
    if (!f) return;
    file = f;
    $("file-name").textContent = f.name + " (" + size(f.size) + ")";
    start();
  }

  // Pasted text: its UTF-8, as a file, converted with -wj or -wb.
  function takeText(mode) {
    document.querySelector('input[name="mode"][value="' + mode + '"]').checked = true;
    take(new File([$("text").value], "pasted.txt", { type: "text/plain" }));
  }

  $("file").addEventListener("change", () => take($("file").files[0]));
  $("text-sjis").addEventListener("click", () => takeText("wj"));
  $("text-big5").addEventListener("click", () => takeText("wb"));
  for (const el of document.querySelectorAll('input[name="mode"], #opt-u, #opt-s, #opt-w')) {
    el.addEventListener("change", start);
  }
  const drop = $("drop");
  document.addEventListener("dragover", (e) => { e.preventDefault(); drop.classList.add("over"); });
  document.addEventListener("dragleave", (e) => { if (!e.relatedTarget) drop.classList.remove("over"); });
  document.addEventListener("drop", (e) => {
    e.preventDefault();
    drop.classList.remove("over");
    take(e.dataTransfer.files[0]);
  });
  $("save").addEventListener("click", () => {
    if (!saved) return;
    const a = document.createElement("a");
    a.href = saved.url;
    a.download = saved.name;
    document.body.append(a);
    a.click();
    a.remove();
  });
  $("mark-prev").addEventListener("click", () => step(-1));
  $("mark-next").addEventListener("click", () => step(1));
  $("lines").addEventListener("click", (e) => {
    const el = e.target.closest("[data-m]");
    if (el) showMark(Number(el.dataset.m));
  });
  setState("idle");
})();
