// zanver: BIG5 <-> Shift-JIS (NEC PC-98) conversion, and either code read
// into UTF-8 or written from it, the zanver program's bytes, in browsers
// and in Node 18 or later. The WebAssembly is inside dist/zanver_wasm.js:
// nothing is fetched. Under Node, `import` gives node.js (this and the
// Node streams) and `require` dist/index.cjs.
import { library } from "./library.js";

export const {
  version, detect, convert, decode, encode, ZanverStream, DecoderStream, EncoderStream, Detector, Converter, FLAG, DIRECTION,
} = library;
