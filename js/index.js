// zanver: BIG5 <-> Shift-JIS (NEC PC-98) conversion, the zanver program's
// bytes, in browsers and in Node 18 or later. The WebAssembly is inside
// dist/zanver_wasm.js: nothing is fetched. Under Node, `import` gives
// node.js (this and createConvertStream) and `require` dist/index.cjs.
import { library } from "./library.js";

export const { version, detect, convert, ZanverStream, Detector, Converter, FLAG, DIRECTION } = library;
