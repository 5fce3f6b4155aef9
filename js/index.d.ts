// zanver: BIG5 <-> Shift-JIS (NEC PC-98) conversion, and either code read
// into UTF-8 or written from it, the zanver program's bytes, in browsers
// and in Node 18 or later (import and require alike).
// Every misuse throws: a call after free() or finish(), a direction or
// flags out of range, an option it does not know, WebAssembly memory
// running out.

import type { Transform } from "node:stream";

/** The input: bytes, as a Uint8Array, an ArrayBuffer or a view of one. */
export type Input = Uint8Array | ArrayBuffer | ArrayBufferView;

/** The program's modes: -a (detect, either way), -aj, -ab (detect, one way
 * only, else a copy), -j (BIG5 to Shift-JIS), -b (Shift-JIS to BIG5), -wj
 * (UTF-8 to Shift-JIS), -wb (UTF-8 to BIG5). */
export type Mode = "a" | "aj" | "ab" | "j" | "b" | "wj" | "wb";

/** Any other key, a mode not of Mode, or a flag that is not a boolean
 * throws a TypeError that names it (code ERR_INVALID_ARG_VALUE or
 * ERR_INVALID_ARG_TYPE, as Node's own calls give). */
export interface Options {
  /** Default "a". */
  mode?: Mode;
  /** -u: the 188 BIG5 hanzi that Japanese sets lack as PC-98 user-defined
   * codes (BIG5 to Shift-JIS). */
  userChars?: boolean;
  /** -s: the target's full-width space in place of "**". */
  fullWidthSpace?: boolean;
  /** -w: what a, aj, ab, j and b would convert from BIG5 or Shift-JIS is
   * read into UTF-8 instead (what they copy stays a copy); wj and wb do
   * as without it. */
  writeUtf8?: boolean;
}

/** What decode reads, as `zanver -w` with a mode: "detect" (-a, the
 * default: BIG5 or Shift-JIS as detected, else a copy), "detect-big5"
 * (-aj: BIG5 if detected, else a copy), "detect-sjis" (-ab), "big5" (-j:
 * the input as BIG5 whatever it holds), "sjis" (-b: as PC-98 Shift-JIS). */
export type DecodeFrom = "detect" | "detect-big5" | "detect-sjis" | "big5" | "sjis";

/** decode's options; any other key or value throws a TypeError, as for
 * Options. */
export interface DecodeOptions {
  from?: DecodeFrom;
  /** -u: the PC-98 user-defined codes read as the hanzi userChars writes
   * them for (else U+FFFD). */
  userChars?: boolean;
  /** -s: U+3000 in place of U+FFFD for a pair that stands for no
   * character. */
  fullWidthSpace?: boolean;
}

/** encode's options: `to` must be given ("sjis": -wj, PC-98 Shift-JIS;
 * "big5": -wb); any other key or value throws a TypeError. */
export interface EncodeOptions {
  to: "sjis" | "big5";
  /** -u: the 188 hanzi of the PC-98 user area written as their
   * user-defined codes (to Shift-JIS). */
  userChars?: boolean;
  /** -s: the target's full-width space in place of "**" for a character
   * the target has no counterpart for. */
  fullWidthSpace?: boolean;
}

export interface Detection {
  code: "BIG5" | "SJIS" | "NONE";
  /** "byte": a byte decided (offset and byte say which); "nothing": none
   * did; "utf8-bom", "utf8": the input is UTF-8, neither code;
   * "implausible": a byte decided scannedCode, but the first 64 KiB do not
   * read as it (another code, such as GB2312, EUC-JP or EUC-KR), so
   * neither code, nor the other code;
   * "other-code": a byte decided scannedCode, the first 64 KiB do not read
   * as it but read well as the other code, which is code;
   * "utf16-bom", "nul-bytes": the input starts with a UTF-16 or UTF-32
   * byte-order mark, or one byte in eight of its first 64 KiB is 0x00: it
   * is neither code, and the analysing modes copy it byte for byte. */
  reason: "byte" | "nothing" | "utf8-bom" | "utf8" | "implausible" | "other-code" |
    "utf16-bom" | "nul-bytes" | string;
  /** Offset in the input of the deciding byte, CRs counted; else null. */
  offset: number | null;
  byte: number | null;
  /** What that byte decided ("byte", "implausible", "other-code"); else
   * null. */
  scannedCode: "BIG5" | "SJIS" | null;
  /** "implausible": the tests that failed. "broken-leads": at least 4 lead
   * bytes, and more than one in five, are followed by a byte that cannot
   * end them; "no-low-trails" (BIG5): of at least 32 hanzi, fewer than one
   * in sixteen has a second byte 0x40..0x7E, or of at least 6, none has;
   * "few-level1": of at least 2 hanzi or kanji, fewer than one in three is
   * in level 1; "many-low-trails" (BIG5): of at least 32 hanzi, more than
   * fifteen in sixteen have a second byte 0x40..0x7E. Also with
   * "other-code": the tests scannedCode failed. Else empty. */
  implausible: ("broken-leads" | "no-low-trails" | "few-level1" | "many-low-trails")[];
}

/** What a conversion wrote, character by character (from UTF-8: each
 * character of the text, or each broken sequence). */
export interface Counts {
  characters: number;
  /** Written as the same character (userDefined included). */
  converted: number;
  /** Written as another character by the mapping lists (說 as 説). */
  folded: number;
  /** No counterpart: written as "**" or the full-width space (into UTF-8:
   * U+FFFD or U+3000). */
  unmapped: number;
  /** Written as PC-98 user-defined codes (with userChars). */
  userDefined: number;
  /** A lead byte and a byte that cannot end it, copied as they stand
   * (into UTF-8: U+FFFD and the byte); from UTF-8, an ill-formed sequence
   * (or a lone surrogate of encode's text), written as "**". */
  invalid: number;
  /** A lead byte alone at the end of the input; from UTF-8, a sequence
   * the end cuts. */
  lone: number;
}

export type Direction = "copy" | "big5-to-sjis" | "sjis-to-big5" | "copy-as-stored" |
  "big5-to-utf8" | "sjis-to-utf8" | "utf8-to-sjis" | "utf8-to-big5";

export interface Result {
  /** The bytes `zanver -<mode> [-u] [-s] [-w] file` writes. */
  output: Uint8Array;
  counts: Counts;
  detected: Detection;
  direction: Direction;
}

/** The library's version, "2.0.0"'s form. */
export const version: string;

export function detect(input: Input): Detection;

export function convert(input: Input, options?: Options): Result;

/** The UTF-8 `zanver -w` writes (with the mode of from), as a string: CR
 * LF line ends, no CR otherwise, nothing after a 0x1A, as the program
 * writes; a copy read as UTF-8 as it stands (a byte-order mark kept as
 * U+FEFF, U+FFFD for what is no UTF-8). */
export function decode(input: Input, options?: DecodeOptions): string;

/** The bytes `zanver -wj` or `-wb` writes for the text's UTF-8: CRs
 * dropped, nothing after U+001A, each LF written as CR LF, a byte-order
 * mark at the start dropped; a lone surrogate is one broken character
 * ("**"). */
export function encode(text: string, options: EncodeOptions): Uint8Array;

/** A TransformStream of Uint8Array chunks giving the bytes convert gives
 * for the whole input, whatever the chunks. counts, detected and direction
 * are null until the stream has ended. */
export class ZanverStream extends TransformStream<Input, Uint8Array> {
  constructor(options?: Options);
  readonly counts: Counts | null;
  readonly detected: Detection | null;
  readonly direction: Direction | null;
}

/** A TransformStream of Uint8Array chunks giving the text decode gives
 * for the whole input, as TextDecoderStream does, whatever the chunks.
 * counts, detected and direction are null until the stream has ended. */
export class DecoderStream extends TransformStream<Input, string> {
  constructor(options?: DecodeOptions);
  readonly counts: Counts | null;
  readonly detected: Detection | null;
  readonly direction: Direction | null;
}

/** A TransformStream of strings giving the bytes encode gives for the
 * whole text, as TextEncoderStream takes it (a surrogate pair cut between
 * two chunks is joined); a chunk that is not a string is refused. */
export class EncoderStream extends TransformStream<string, Uint8Array> {
  constructor(options: EncodeOptions);
  readonly counts: Counts | null;
  readonly detected: Detection | null;
  readonly direction: Direction | null;
}

/** The Node streams of createConvertStream (bytes in, Buffers out; a
 * string is refused), createDecodeStream (bytes in, strings out) and
 * createEncodeStream (strings in, Buffers out; bytes are refused). */
export interface ConvertStream extends Transform {
  readonly counts: Counts | null;
  readonly detected: Detection | null;
  readonly direction: Direction | null;
}

/** Node only: a stream.Transform giving the bytes convert gives for the
 * whole input, for pipeline(). counts, detected and direction are null
 * until it has ended; an error or destroy() releases it. */
export function createConvertStream(options?: Options): ConvertStream;

/** Node only: a stream.Transform giving the text decode gives, for
 * pipeline() (to a file: the program's UTF-8). */
export function createDecodeStream(options?: DecodeOptions): ConvertStream;

/** Node only: a stream.Transform of strings giving the bytes encode
 * gives, for pipeline(). */
export function createEncodeStream(options: EncodeOptions): ConvertStream;

/** The detector beneath detect: the text rules, the UTF-8 check and the
 * plausibility of the byte scan's decision (the flags by default). */
export class Detector {
  constructor(flags?: number);
  /** true once the answer is certain. */
  readonly answered: boolean;
  feed(input: Input): boolean;
  /** The answer; releases the detector (a call after it throws). */
  finish(): Detection;
  /** Releases the detector; once more does nothing. */
  free(): void;
}

/** The converter beneath convert, for one direction; free() releases it
 * (once more does nothing; any other call after it throws). */
export class Converter {
  /** direction: a DIRECTION value; flags: FLAG bits (and 0x40: keep no
   * counts). */
  constructor(direction: number, flags: number);
  /** true once a 0x1A has ended the input (with FLAG.DOS_TEXT): whatever
   * is pushed after it is dropped. */
  readonly ended: boolean;
  push(input: Input): Uint8Array;
  /** The end of the input: what the converter still holds. */
  end(): Uint8Array;
  /** Throws for a converter opened with the flag 0x40 (no counts). */
  counts(): Counts;
  free(): void;
}

export const FLAG: {
  readonly DOS_TEXT: 1;
  readonly USER_CHARS: 2;
  readonly FULLWIDTH_SPACE: 4;
  readonly DETECT_UTF8: 8;
  readonly DETECT_PLAUSIBLE: 128;
  readonly DETECT_UTF16: 256;
  /** For the mode table only: converters accept it and ignore it. */
  readonly WRITE_UTF8: 512;
};
export const DIRECTION: {
  readonly COPY: 0;
  readonly BIG5_TO_SJIS: 1;
  readonly SJIS_TO_BIG5: 2;
  readonly COPY_AS_STORED: 3;
  readonly BIG5_TO_UTF8: 4;
  readonly SJIS_TO_UTF8: 5;
  readonly UTF8_TO_SJIS: 6;
  readonly UTF8_TO_BIG5: 7;
};
