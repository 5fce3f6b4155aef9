// zanver for require(): the same calls as node.js, from the CommonJS
// modules that js/build.sh makes in dist/.
"use strict";
const { Transform } = require("node:stream");
const { default: ZanverModule, wasmBase64 } = require("./dist/zanver_wasm.cjs");
const { bindLibrary } = require("./dist/zanver_api.cjs");
const { instantiate } = require("./dist/instantiate.cjs");
const { bindNodeStreams } = require("./dist/node_stream.cjs");

const library = bindLibrary(instantiate(ZanverModule, wasmBase64));
module.exports = {
  version: library.version,
  detect: library.detect,
  convert: library.convert,
  decode: library.decode,
  encode: library.encode,
  ZanverStream: library.ZanverStream,
  DecoderStream: library.DecoderStream,
  EncoderStream: library.EncoderStream,
  Detector: library.Detector,
  Converter: library.Converter,
  FLAG: library.FLAG,
  DIRECTION: library.DIRECTION,
  ...bindNodeStreams(library, Transform),
};
