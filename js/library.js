// The one instance of the library that index.js and node.js share.
import ZanverModule, { wasmBase64 } from "./dist/zanver_wasm.js";
import { bindLibrary } from "./zanver_api.js";
import { instantiate } from "./instantiate.js";

export const library = bindLibrary(instantiate(ZanverModule, wasmBase64));
