// zanver: BIG5 <-> Shift-JIS (NEC PC-98) conversion, the zanver program's
// bytes, in browsers and in Node 18 or later (import and require alike).
// Every misuse throws: a call after free() or finish(), a direction or
// flags out of range, an option it does not know, WebAssembly memory
// running out.

import type { Transform } from "node:stream";

/** The input: bytes, as a Uint8Array, an ArrayBuffer or a view of one. */
export type Input = Uint8Array | ArrayBuffer | ArrayBufferView;

/** The program's modes: -a (detect, either way), -aj, -ab (detect, one way
 * only, else a copy), -j (BIG5 to Shift-JIS), -b (Shift-JIS to BIG5). */
export type Mode = "a" | "aj" | "ab" | "j" | "b";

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

/** What a conversion wrote, character by character. */
export interface Counts {
  characters: number;
  /** Written as the same character (userDefined included). */
  converted: number;
  /** Written as another character by the mapping lists (說 as 説). */
  folded: number;
  /** No counterpart: written as "**" or the full-width space. */
  unmapped: number;
  /** Written as PC-98 user-defined codes (with userChars). */
  userDefined: number;
  /** A lead byte and a byte that cannot end it, copied as they stand. */
  invalid: number;
  /** A lead byte alone at the end of the input. */
  lone: number;
}

export type Direction = "copy" | "big5-to-sjis" | "sjis-to-big5" | "copy-as-stored";

export interface Result {
  /** The bytes `zanver -<mode> [-u] [-s] file` writes. */
  output: Uint8Array;
  counts: Counts;
  detected: Detection;
  direction: Direction;
}

/** The library's version, "2.0.0"'s form. */
export const version: string;

export function detect(input: Input): Detection;

export function convert(input: Input, options?: Options): Result;

/** A TransformStream of Uint8Array chunks giving the bytes convert gives
 * for the whole input, whatever the chunks. counts, detected and direction
 * are null until the stream has ended. */
export class ZanverStream extends TransformStream<Input, Uint8Array> {
  constructor(options?: Options);
  readonly counts: Counts | null;
  readonly detected: Detection | null;
  readonly direction: Direction | null;
}

/** The Node stream of createConvertStream: a stream.Transform of bytes
 * (Buffer or Uint8Array chunks; a string is refused). */
export interface ConvertStream extends Transform {
  readonly counts: Counts | null;
  readonly detected: Detection | null;
  readonly direction: Direction | null;
}

/** Node only: a stream.Transform giving the bytes convert gives for the
 * whole input, for pipeline(). counts, detected and direction are null
 * until it has ended; an error or destroy() releases it. */
export function createConvertStream(options?: Options): ConvertStream;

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
};
export const DIRECTION: {
  readonly COPY: 0;
  readonly BIG5_TO_SJIS: 1;
  readonly SJIS_TO_BIG5: 2;
  readonly COPY_AS_STORED: 3;
};
