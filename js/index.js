// zanver: BIG5 <-> Shift-JIS (NEC PC-98) conversion, the zanver program's
// bytes, in browsers and in Node 18 or later. The WebAssembly is inside
// dist/zanver_wasm.js: nothing is fetched.
import ZanverModule from "./dist/zanver_wasm.js";
import { bindLibrary } from "./zanver_api.js";

const library = bindLibrary(await ZanverModule());

export const { version, detect, convert, ZanverStream, Detector, Converter, FLAG, DIRECTION } = library;
