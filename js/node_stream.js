// createConvertStream, createDecodeStream and createEncodeStream: the
// conversions of ZanverStream, DecoderStream and EncoderStream as Node
// stream.Transform objects, for pipeline(). Given the bound library
// (zanver_api.js) and Node's Transform; it imports nothing, so that the
// CommonJS build can take it too.
export function bindNodeStreams(library, Transform) {
  class ConversionStream extends Transform {
    // takesText: the chunks are strings (encode), else bytes; givesText:
    // the output is strings (decode), else Buffers.
    constructor(conversion, takesText, givesText) {
      super({ decodeStrings: false, ...(givesText ? { encoding: "utf8" } : {}) });
      this.conversion = conversion;
      this.takesText = takesText;
      // Bytes are copied out of the WebAssembly's memory into a Buffer of
      // their own.
      this.put = (piece) => {
        if (piece.length > 0) this.push(typeof piece === "string" ? piece : Buffer.from(piece));
      };
    }

    _transform(chunk, encoding, done) {
      if ((typeof chunk === "string") !== this.takesText) {
        done(new TypeError(this.takesText ? "zanver: the input must be strings, not bytes (UTF-8 bytes: " +
          "createConvertStream with mode \"wj\" or \"wb\")" : "zanver: the input must be bytes, not a string"));
        return;
      }
      try {
        this.conversion.write(chunk, this.put);
      } catch (e) {
        done(e);
        return;
      }
      done();
    }

    _flush(done) {
      try {
        this.conversion.end(this.put);
      } catch (e) {
        done(e);
        return;
      }
      done();
    }

    // An error, a destroy() or a pipeline that failed: everything is
    // released.
    _destroy(error, done) {
      this.conversion.destroy();
      done(error);
    }

    get counts() { return this.conversion.state.result ? this.conversion.state.result.counts : null; }
    get detected() { return this.conversion.state.result ? this.conversion.state.result.detected : null; }
    get direction() { return this.conversion.state.result ? this.conversion.state.result.direction : null; }
  }

  return {
    createConvertStream: (options) => new ConversionStream(library.openConversion(options), false, false),
    createDecodeStream: (options) => new ConversionStream(library.openDecoding(options), false, true),
    createEncodeStream: (options) => new ConversionStream(library.openEncoding(options), true, false),
  };
}
