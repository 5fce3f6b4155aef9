// Instantiates the library's WebAssembly at once, without waiting: the
// module (Emscripten's ZanverModule) is handed the WebAssembly, compiled
// from its base64, and given its instance in the same call, so that the
// package can be loaded by require() as well as by import.
export function instantiate(ZanverModule, wasmBase64) {
  const binary = Uint8Array.from(atob(wasmBase64), (c) => c.charCodeAt(0));
  const compiled = new WebAssembly.Module(binary);
  const m = {
    wasmBinary: binary,
    instantiateWasm(imports, receive) {
      const instance = new WebAssembly.Instance(compiled, imports);
      receive(instance, compiled);
      return instance.exports;
    },
  };
  ZanverModule(m);
  if (!m.calledRun) throw new Error("zanver: the WebAssembly module did not start");
  return m;
}
