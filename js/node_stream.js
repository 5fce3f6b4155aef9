// createConvertStream: the conversion of a ZanverStream as a Node
// stream.Transform, for pipeline(). Given openConversion (zanver_api.js)
// and Node's Transform; it imports nothing, so that the CommonJS build can
// take it too.
export function bindNodeStream(openConversion, Transform) {
  class ConvertStream extends Transform {
    constructor(options) {
      const conversion = openConversion(options);
      super({ decodeStrings: false });
      this.conversion = conversion;
      // Each piece is copied out of the WebAssembly's memory into a
      // Buffer of its own.
      this.put = (bytes) => { if (bytes.length > 0) this.push(Buffer.from(bytes)); };
    }

    _transform(chunk, encoding, done) {
      if (typeof chunk === "string") {
        done(new TypeError("zanver: the input must be bytes, not a string"));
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

  return function createConvertStream(options) {
    return new ConvertStream(options);
  };
}
