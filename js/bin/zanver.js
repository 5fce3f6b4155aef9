#!/usr/bin/env node
// `npx zanver`: the zanver program's command line over the package's
// WebAssembly: the same options, messages, exit codes and output bytes.
// What it does not do as the program does: -p does not pause (the output
// goes on without the pager's prompt), output to a terminal is the
// converted bytes as they are (BIG5 and Shift-JIS not shown as UTF-8),
// the overwrite question takes the first byte the terminal sends as the
// key, and -v gives the system's reason for a failure in the words of
// the GNU C library, on every system.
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
// --help: the usage text's title line, then every option and the exit
// codes.
const HELP = [
  USAGE[0],
  "usage: zanver [options] input_file [output_file]",
  "Without output_file the text goes to standard output. An option begins",
  "with - or / and may be written in either case; an unknown one is",
  "ignored. Of the mode options the last one counts.",
  "",
  "Modes:",
  "  -a         look at the input: BIG5 is converted to Shift-JIS,",
  "             Shift-JIS to BIG5, anything else copied (the default)",
  "  -aj        look at the input: BIG5 is converted to Shift-JIS,",
  "             anything else copied",
  "  -ab        look at the input: Shift-JIS is converted to BIG5,",
  "             anything else copied",
  "  -j         convert to Shift-JIS, taking the input as BIG5",
  "  -b         convert to BIG5, taking the input as Shift-JIS",
  "  -wj        convert UTF-8 to PC-98 Shift-JIS",
  "  -wb        convert UTF-8 to BIG5",
  "Options:",
  "  -w         write UTF-8 in place of the other code (with -a, -aj,",
  "             -ab, -j, -b)",
  "  -u         use the PC-98 user-defined characters for 188 hanzi",
  "  -s         write a full-width space, not **, for a character",
  "             without a counterpart",
  "  -p         pause after each screenful on standard output",
  "  -y         overwrite the output file without asking; no messages",
  "  -v         say on the error stream what was done, in one line",
  "  -h, -?     print the short usage text",
  "  --help     print this help",
  "  --version  print the version",
  "",
  "Exit codes:",
  "  0  done (also after the usage text, --help and --version)",
  "  1  the input file can't be opened or read, or Ctrl-C",
  "  2  overwriting the output file was declined",
  "  3  the output file can't be opened or written",
  "  4  Esc at the pager prompt",
];

const EXIT = { DONE: 0, NO_INPUT: 1, DECLINED: 2, NO_OUTPUT: 3 };
// Option words (a..z taken as A..Z) and what each sets or prints; the
// words that begin with "-" count only after "-" (--help, not /-help).
const WORDS = {
  H: ["print", USAGE], "?": ["print", USAGE], "-HELP": ["print", HELP], "-VERSION": ["print", [USAGE[0]]],
  A: ["mode", "a"], AJ: ["mode", "aj"], AB: ["mode", "ab"], J: ["mode", "j"], B: ["mode", "b"],
  WJ: ["mode", "wj"], WB: ["mode", "wb"],
  Y: ["assumeYes", true], P: ["pause", true], U: ["userChars", true], S: ["fullWidthSpace", true],
  V: ["verbose", true], W: ["writeUtf8", true],
};
// Input bytes read at a time, and what the analysing modes keep of them
// for the conversion before they read a file a second time instead.
const READ = 1 << 16;
const KEEP = 1 << 22;

const wordOf = (arg) => {
  const word = arg.slice(1).replace(/[a-z]/g, (c) => c.toUpperCase());
  const known = Object.prototype.hasOwnProperty.call(WORDS, word) && (arg[0] === "-" || word[0] !== "-");
  return known ? WORDS[word] : null;
};
// "-" always starts an option; "/" on Windows, elsewhere only as a lone
// "/" or before an option word ("/j"), so that "/tmp/x" is a file.
const isOption = (arg) => arg[0] === "-" ||
  (arg[0] === "/" && (process.platform === "win32" || arg.length === 1 || wordOf(arg) !== null));

// The options up to the end, or up to a word that prints a text (print:
// its lines).
function scan(args) {
  const run = {
    mode: "a", assumeYes: false, pause: false, userChars: false, fullWidthSpace: false, verbose: false,
    writeUtf8: false, files: [], print: null,
  };
  for (const arg of args) {
    if (!isOption(arg)) {
      run.files.push(arg);
      continue;
    }
    const action = wordOf(arg);
    if (action) run[action[0]] = action[1];
    if (run.print) break;
  }
  return run;
}

// Writes all of bytes to fd; null, or the error of the write that failed.
// A pipe that is full (EAGAIN) is waited for.
function writeAll(fd, bytes) {
  const pause = new Int32Array(new SharedArrayBuffer(4));
  for (let at = 0; at < bytes.length;) {
    try {
      at += fs.writeSync(fd, bytes, at, bytes.length - at);
    } catch (e) {
      if (e.code !== "EAGAIN") return e;
      Atomics.wait(pause, 0, 0, 2);
    }
  }
  return null;
}

// Text on the error stream or standard output, each "\n" as CR LF.
const text = (fd, s) => writeAll(fd, Buffer.from(s.replace(/\n/g, "\r\n"), "utf8"));
const say = (run, ...parts) => { if (!run.assumeYes) text(2, parts.join("")); };

// The system's reason for an error, as the GNU C library words it.
const REASONS = {
  ENOENT: "No such file or directory", EISDIR: "Is a directory", ENOTDIR: "Not a directory",
  EACCES: "Permission denied", EPERM: "Operation not permitted", EROFS: "Read-only file system",
  ENOSPC: "No space left on device", EDQUOT: "Disk quota exceeded", EFBIG: "File too large",
  ENXIO: "No such device or address", ENODEV: "No such device", EIO: "Input/output error",
  ENAMETOOLONG: "File name too long", ELOOP: "Too many levels of symbolic links", EMFILE: "Too many open files",
  ENFILE: "Too many open files in system", EPIPE: "Broken pipe", EBADF: "Bad file descriptor",
  ETXTBSY: "Text file busy", EBUSY: "Device or resource busy", EINVAL: "Invalid argument",
  ENOMEM: "Cannot allocate memory",
};
function reasonOf(error) {
  if (Object.prototype.hasOwnProperty.call(REASONS, error.code)) return REASONS[error.code];
  // Node's "ECODE: its words, open 'name'": the words, capitalised.
  const words = String(error.message).replace(/^[A-Z0-9]+: /, "").replace(/, \w+ '.*$/, "");
  return words.charAt(0).toUpperCase() + words.slice(1);
}
// A failure: "<what>'<name>'" (no name: what alone), unless -y was given
// without -v; with -v the system's reason after it (when there is one).
function fail(run, what, name, error) {
  if (run.assumeYes && !run.verbose) return;
  const reason = run.verbose && error ? ": " + reasonOf(error) : "";
  text(2, what + (name === null ? "" : "'" + name + "'") + reason + "\n");
}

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
// The directions that convert, as -v names them.
const DIRECTION_WORDS = {
  [DIRECTION.BIG5_TO_SJIS]: "BIG5 -> Shift-JIS", [DIRECTION.SJIS_TO_BIG5]: "Shift-JIS -> BIG5",
  [DIRECTION.BIG5_TO_UTF8]: "BIG5 -> UTF-8", [DIRECTION.SJIS_TO_UTF8]: "Shift-JIS -> UTF-8",
  [DIRECTION.UTF8_TO_SJIS]: "UTF-8 -> Shift-JIS", [DIRECTION.UTF8_TO_BIG5]: "UTF-8 -> BIG5",
};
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
  if (Object.prototype.hasOwnProperty.call(DIRECTION_WORDS, direction)) {
    const intoUtf8 = direction === DIRECTION.BIG5_TO_UTF8 || direction === DIRECTION.SJIS_TO_UTF8;
    const fromUtf8 = direction === DIRECTION.UTF8_TO_SJIS || direction === DIRECTION.UTF8_TO_BIG5;
    let line = DIRECTION_WORDS[direction];
    if (run.mode === "j" || run.mode === "b") line += " (-" + run.mode + ")";
    else if (found.reason === "other-code") line += " (" + secondChoice() + ")";
    const marker = intoUtf8 ? (run.fullWidthSpace ? " (U+3000)" : " (U+FFFD)")
      : run.fullWidthSpace ? " (full-width space)" : " (**)";
    line += ": " + countOf(counts.characters, "character") + ", " + number(counts.folded) + " folded, " +
      number(counts.unmapped) + " without a counterpart" + marker;
    if (counts.userDefined > 0) line += ", " + countOf(counts.userDefined, "PC-98 user-defined character");
    const broken = counts.invalid + counts.lone;
    const written = intoUtf8 ? " written as U+FFFD" : fromUtf8 ? " written as **" : " copied as they stand";
    if (broken > 0) line += ", " + countOf(broken, "broken character") + written;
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
  if (run.print || run.files.length === 0) {
    const failed = text(1, (run.print || USAGE).join("\n") + "\n");
    if (!failed) return EXIT.DONE;
    fail(run, "can't write standard output", null, failed);
    return EXIT.NO_OUTPUT;
  }
  const [inputName, outputName] = run.files;
  let input;
  let inputStat;
  try {
    input = fs.openSync(inputName, "r");
    inputStat = fs.fstatSync(input);
    if (inputStat.isDirectory()) throw Object.assign(new Error("a folder"), { code: "EISDIR" });
  } catch (e) {
    fail(run, "can't find ", inputName, e);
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
    if (same) {
      fail(run, "can't open ", outputName, null);
      return EXIT.NO_OUTPUT;
    }
    try {
      output = fs.openSync(outputName, "w");
    } catch (e) {
      fail(run, "can't open ", outputName, e);
      return EXIT.NO_OUTPUT;
    }
  } else {
    try {
      if (sameFile(inputStat, fs.fstatSync(1))) {
        fail(run, "can't write standard output: it is the input file ", inputName, null);
        return EXIT.NO_OUTPUT;
      }
    } catch {
      // Standard output that can't be looked at is not the input.
    }
  }
  return convertFile(run, input, inputStat, output, inputName, outputName);
}

function convertFile(run, input, inputStat, output, inputName, outputName) {
  const options = { mode: run.mode, userChars: run.userChars, fullWidthSpace: run.fullWidthSpace, writeUtf8: run.writeUtf8 };
  let readFailed = null;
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
    } catch (e) {
      readFailed = e;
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
  let writeFailed = null;
  const put = (bytes) => {
    if (!writeFailed && bytes.length > 0) writeFailed = writeAll(output, bytes);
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
    } catch (e) {
      writeFailed = writeFailed || e;
    }
  }
  if (readFailed) {
    fail(run, "can't read ", inputName, readFailed);
    return EXIT.NO_INPUT;
  }
  if (writeFailed) {
    if (outputName !== undefined) fail(run, "can't write ", outputName, writeFailed);
    else fail(run, "can't write standard output", null, writeFailed);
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
