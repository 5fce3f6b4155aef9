#!/usr/bin/env node
// `npx zanver`: the zanver program's command line over the package's
// WebAssembly: the same options, messages, exit codes and output bytes.
// What it does not do as the program does: -p does not pause (the output
// goes on without the pager's prompt), output to a terminal is the
// converted bytes as they are (not shown as UTF-8), and the overwrite
// question takes the first byte the terminal sends as the key.
//
//   npx zanver [<-|/>option..] input_file [output_file]
import fs from "node:fs";

import { library } from "../library.js";

const { Converter, Detector, DIRECTION, conversionFor, version } = library;

const USAGE = [
  "ZANVER " + version + ": BIG5 <-> Shift-JIS text converter. Copyright (C) 2026 the ZANVER authors.",
  "usage: ZANVER [<-|/>option..] input_file [output_file]",
  "option:",
  "-a  : Analyse input file. If input file is BIG5 code, convert to",
  "      SJIS code. But if it's SJIS code, convert to BIG5 code.(default)",
  "-aj : Analyse input file. If input file is BIG5 code, convert to",
  "      SJIS code. Otherwise output original file.",
  "-ab : Analyse input file. If input file is SJIS code, convert to",
  "      BIG5 code, Otherwise output original file.",
  "-j  : Convert input file to SJIS code.",
  "-b  : Convert input file to BIG5 code.",
  "-p  : Pauses after each screenful of information.",
  "-y  : Assume yes on all queries.",
  "-u  : Use PC-98series user defined character.",
  "-s  : Substitute non-convertable characters with spaces.",
];

const EXIT = { DONE: 0, NO_INPUT: 1, DECLINED: 2, NO_OUTPUT: 3 };
// Option words (a..z taken as A..Z) and what each sets.
const WORDS = {
  H: "usage", "?": "usage",
  A: ["mode", "a"], AJ: ["mode", "aj"], AB: ["mode", "ab"], J: ["mode", "j"], B: ["mode", "b"],
  Y: ["assumeYes", true], P: ["pause", true], U: ["userChars", true], S: ["fullWidthSpace", true],
  V: ["verbose", true],
};
// Input bytes read at a time, and what the analysing modes keep of them
// for the conversion before they read a file a second time instead.
const READ = 1 << 16;
const KEEP = 1 << 22;

const wordOf = (arg) => {
  const word = arg.slice(1).replace(/[a-z]/g, (c) => c.toUpperCase());
  return Object.prototype.hasOwnProperty.call(WORDS, word) ? WORDS[word] : null;
};
// "-" always starts an option; "/" on Windows, elsewhere only as a lone
// "/" or before an option word ("/j"), so that "/tmp/x" is a file.
const isOption = (arg) => arg[0] === "-" ||
  (arg[0] === "/" && (process.platform === "win32" || arg.length === 1 || wordOf(arg) !== null));

function scan(args) {
  const run = {
    mode: "a", assumeYes: false, pause: false, userChars: false, fullWidthSpace: false, verbose: false, files: [],
  };
  for (const arg of args) {
    if (!isOption(arg)) {
      run.files.push(arg);
      continue;
    }
    const action = wordOf(arg);
    if (action === "usage") return null;
    if (action) run[action[0]] = action[1];
  }
  return run;
}

// Writes all of bytes to fd; false when a write fails. A pipe that is full
// (EAGAIN) is waited for.
function writeAll(fd, bytes) {
  const pause = new Int32Array(new SharedArrayBuffer(4));
  for (let at = 0; at < bytes.length;) {
    try {
      at += fs.writeSync(fd, bytes, at, bytes.length - at);
    } catch (e) {
      if (e.code !== "EAGAIN") return false;
      Atomics.wait(pause, 0, 0, 2);
    }
  }
  return true;
}

// Text on the error stream or standard output, each "\n" as CR LF.
const text = (fd, s) => writeAll(fd, Buffer.from(s.replace(/\n/g, "\r\n"), "utf8"));
const say = (run, ...parts) => { if (!run.assumeYes) text(2, parts.join("")); };

// One key from standard input: a byte from the terminal, unechoed and
// unbuffered, or the next byte of what standard input is; 0 at its end.
function readKey() {
  const tty = process.stdin.isTTY && typeof process.stdin.setRawMode === "function";
  const b = Buffer.alloc(1);
  if (tty) process.stdin.setRawMode(true);
  try {
    for (;;) {
      try {
        return fs.readSync(0, b, 0, 1, null) === 1 ? b[0] : 0;
      } catch (e) {
        if (e.code !== "EAGAIN") return 0;
        Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 10);
      }
    }
  } finally {
    if (tty) process.stdin.setRawMode(false);
  }
}

const CODE_WORDS = { BIG5: "BIG5", SJIS: "Shift-JIS" };
// The detector's failed tests, in the detector's order, as -v names them.
const TEST_WORDS = { "broken-leads": "broken characters", "no-low-trails": "no second bytes 0x40-0x7E",
  "few-level1": "few level 1 characters", "many-low-trails": "almost all second bytes 0x40-0x7E" };
const number = (n) => String(n).replace(/\B(?=(\d{3})+$)/g, ",");
const countOf = (n, noun) => number(n) + " " + noun + (n === 1 ? "" : "s");

// What -v says of a run that ended well: the conversion and its counts,
// or why the input was copied. first: the input's first 4 bytes as
// stored (0 past its end), which name a byte-order mark.
function summaryLine(run, found, direction, counts, first) {
  const code = CODE_WORDS[found.code];
  const failed = () => (found.implausible || []).map((t) => TEST_WORDS[t]).join(", ");
  const secondChoice = () => "not " + CODE_WORDS[found.scannedCode] + " after all: " + failed();
  if (direction === DIRECTION.BIG5_TO_SJIS || direction === DIRECTION.SJIS_TO_BIG5) {
    let line = direction === DIRECTION.BIG5_TO_SJIS ? "BIG5 -> Shift-JIS" : "Shift-JIS -> BIG5";
    if (run.mode === "j" || run.mode === "b") line += " (-" + run.mode + ")";
    else if (found.reason === "other-code") line += " (" + secondChoice() + ")";
    line += ": " + countOf(counts.characters, "character") + ", " + number(counts.folded) + " folded, " +
      number(counts.unmapped) + " without a counterpart" + (run.fullWidthSpace ? " (full-width space)" : " (**)");
    if (counts.userDefined > 0) line += ", " + countOf(counts.userDefined, "PC-98 user-defined character");
    const broken = counts.invalid + counts.lone;
    if (broken > 0) line += ", " + countOf(broken, "broken character") + " copied as they stand";
    return line;
  }
  switch (found.reason) {
    case "utf16-bom": {
      const [b0, b1, b2, b3] = first;
      const mark = b0 === 0 && b1 === 0 ? "UTF-32 (byte-order mark 00 00 FE FF)"
        : b0 === 0xFF && b2 === 0 && b3 === 0 ? "UTF-32 (byte-order mark FF FE 00 00)"
          : b0 === 0xFF ? "UTF-16 (byte-order mark FF FE)" : "UTF-16 (byte-order mark FE FF)";
      return "copied byte for byte: " + mark;
    }
    case "nul-bytes": return "copied byte for byte: UTF-16 or other text with 0x00 bytes (1 in 8 or more)";
    case "utf8-bom": return "copied: UTF-8 with a byte-order mark";
    case "utf8": return "copied: looks like UTF-8";
    case "implausible": {
      const bits = found.implausible;
      const likely = bits.includes("no-low-trails") ? "such as GB2312, EUC-JP or EUC-KR"
        : bits.includes("few-level1") || bits.includes("many-low-trails") ? "such as Latin-2 or Cyrillic"
          : "some other code";
      return "copied: not " + CODE_WORDS[found.scannedCode] + " after all (" + failed() + "), " + likely;
    }
    // -aj or -ab, on the code it does not convert from.
    case "byte": return "copied: " + code + ", which -" + run.mode + " does not convert";
    case "other-code": return "copied: " + code + " (" + secondChoice() + "), which -" + run.mode + " does not convert";
    default: return "copied: nothing decisive, such as plain ASCII";
  }
}

const exists = (name) => {
  try {
    fs.statSync(name);
    return true;
  } catch {
    return false;
  }
};
const sameFile = (a, b) => a.dev === b.dev && a.ino === b.ino && a.ino !== 0;

function main(args) {
  const run = scan(args);
  if (run === null || run.files.length === 0) {
    return text(1, USAGE.join("\n") + "\n") ? EXIT.DONE : EXIT.NO_OUTPUT;
  }
  const [inputName, outputName] = run.files;
  let input;
  let inputStat;
  try {
    input = fs.openSync(inputName, "r");
    inputStat = fs.fstatSync(input);
    if (inputStat.isDirectory()) throw new Error("a folder");
  } catch {
    say(run, "can't find '", inputName, "'\n");
    return EXIT.NO_INPUT;
  }
  let output = 1;
  if (outputName !== undefined) {
    if (exists(outputName) && !run.assumeYes) {
      text(2, "'" + outputName + "' is exist. overwrite? (y/n) ");
      const key = readKey() & 0xFF;
      if (key !== 0x59 && key !== 0x79 && key !== 0x0D) {
        text(2, "n\n");
        return EXIT.DECLINED;
      }
      text(2, "y\n");
    }
    // Naming the input itself would empty it before it is read.
    let same = false;
    try {
      same = sameFile(inputStat, fs.statSync(outputName));
    } catch {
      // It does not exist: it is not the input.
    }
    try {
      if (same) throw new Error("the input file");
      output = fs.openSync(outputName, "w");
    } catch {
      say(run, "can't open '", outputName, "'\n");
      return EXIT.NO_OUTPUT;
    }
  } else {
    try {
      if (sameFile(inputStat, fs.fstatSync(1))) {
        say(run, "can't write standard output: it is the input file '", inputName, "'\n");
        return EXIT.NO_OUTPUT;
      }
    } catch {
      // Standard output that can't be looked at is not the input.
    }
  }
  return convertFile(run, input, inputStat, output, inputName, outputName);
}

function convertFile(run, input, inputStat, output, inputName, outputName) {
  const options = { mode: run.mode, userChars: run.userChars, fullWidthSpace: run.fullWidthSpace };
  let readFailed = false;
  let position = inputStat.isFile() ? 0 : null;
  const buffer = Buffer.alloc(READ);
  const first = new Uint8Array(4); // for -v
  let firstSize = 0;
  const read = () => {
    if (readFailed) return null;
    try {
      const n = fs.readSync(input, buffer, 0, READ, position);
      if (position !== null) position += n;
      for (let i = 0; firstSize < first.length && i < n;) first[firstSize++] = buffer[i++];
      return n > 0 ? buffer.subarray(0, n) : null;
    } catch {
      readFailed = true;
      return null;
    }
  };
  // The analysing modes read up to the answer first, keeping what they
  // read; a file is read again from its start once that is too much.
  const kept = [];
  let keptSize = 0;
  let found = { code: "NONE", reason: "nothing" };
  if (conversionFor(options, found).analysing) {
    const detector = new Detector();
    try {
      for (let bytes; !detector.answered && (bytes = read()) !== null;) {
        detector.feed(bytes);
        if (keptSize <= KEEP || position === null) {
          kept.push(Buffer.from(bytes));
          keptSize += bytes.length;
        }
      }
      found = detector.finish();
    } finally {
      detector.free();
    }
    if (keptSize > KEEP && position !== null) {
      kept.length = 0;
      position = 0;
    }
  }
  const { direction, flags } = conversionFor(options, found);
  let writeFailed = false;
  const put = (bytes) => {
    if (!writeFailed && bytes.length > 0 && !writeAll(output, bytes)) writeFailed = true;
  };
  const converter = new Converter(direction, flags);
  let counts = null;
  try {
    for (const bytes of kept) converter.pushTo(bytes, put);
    for (let bytes; !converter.ended && !writeFailed && (bytes = read()) !== null;) converter.pushTo(bytes, put);
    converter.endTo(put);
    counts = converter.counts();
  } finally {
    converter.free();
  }
  fs.closeSync(input);
  if (output !== 1) {
    try {
      fs.closeSync(output);
    } catch {
      writeFailed = true;
    }
  }
  if (readFailed) {
    say(run, "can't read '", inputName, "'\n");
    return EXIT.NO_INPUT;
  }
  if (writeFailed) {
    say(run, outputName !== undefined ? "can't write '" + outputName + "'\n" : "can't write standard output\n");
    return EXIT.NO_OUTPUT;
  }
  // -v: what was done, once it is done (also with -y).
  if (run.verbose) text(2, summaryLine(run, found, direction, counts, first) + "\n");
  if (outputName !== undefined) say(run, "Converted OK !!\n");
  return EXIT.DONE;
}

// A keyboard interrupt ends the run with exit code 1, as the program's.
process.on("SIGINT", () => process.exit(EXIT.NO_INPUT));
process.exitCode = main(process.argv.slice(2));
