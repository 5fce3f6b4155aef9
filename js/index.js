// zanver: BIG5 <-> Shift-JIS (NEC PC-98) conversion, the zanver program's
// bytes, in browsers and in Node 18 or later. The WebAssembly is inside
// dist/zanver_wasm.js: nothing is fetched.
import ZanverModule, { wasmBase64 } from "./dist/zanver_wasm.js";
import { bindLibrary } from "./zanver_api.js";

// The WebAssembly handed over as bytes, so that nothing is fetched.
const wasmBinary = Uint8Array.from(atob(wasmBase64), (c) => c.charCodeAt(0));
const library = bindLibrary(await ZanverModule({ wasmBinary }));

export const { version, detect, convert, ZanverStream, Detector, Converter, FLAG, DIRECTION } = library;
