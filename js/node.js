// The package under Node: index.js and createConvertStream,
// createDecodeStream and createEncodeStream, Node stream.Transform
// objects.
import { Transform } from "node:stream";
import { library } from "./library.js";
import { bindNodeStreams } from "./node_stream.js";

export * from "./index.js";
export const { createConvertStream, createDecodeStream, createEncodeStream } = bindNodeStreams(library, Transform);
