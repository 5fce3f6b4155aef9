// The package under Node: index.js and createConvertStream, a Node
// stream.Transform.
import { Transform } from "node:stream";
import { library } from "./library.js";
import { bindNodeStream } from "./node_stream.js";

export * from "./index.js";
export const createConvertStream = bindNodeStream(library.openConversion, Transform);
