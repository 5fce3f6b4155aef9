// Makes the page one self-contained HTML file: the style sheet and the
// script inline, and the worker's source (the library built with
// Emscripten, the npm package's calls over it from js/zanver_api.js, the
// display data, worker.js) as one string the page turns into a Blob.
// Opened from disk or from any server, it fetches nothing. index.html is
// its source, which says so to whoever opens it.
//
//   node web/assemble.mjs <zanver.js from emcc> <output .html>
import fs from "node:fs";
import path from "node:path";

const here = path.dirname(new URL(import.meta.url).pathname);
const [libraryJs, outHtml] = process.argv.slice(2);
if (!libraryJs || !outHtml) {
  console.error("usage: node web/assemble.mjs <zanver.js> <output.html>");
  process.exit(2);
}
const read = (name) => fs.readFileSync(path.join(here, name), "utf8");

// Text inside a <script> or <style> element must not close it early.
function inline(text, tag) {
  if (new RegExp("</" + tag, "i").test(text)) throw new Error(tag + " text holds </" + tag);
  return text;
}

// The package's module as a plain script: bindLibrary, its one export,
// with everything else of the module kept out of the worker's scope.
const api = fs.readFileSync(path.join(here, "../js/zanver_api.js"), "utf8");
if (!/^export function bindLibrary\(/m.test(api) || /^(import|export) (?!function bindLibrary\()/m.test(api)) {
  throw new Error("js/zanver_api.js: bindLibrary is not its one export, or it imports");
}
const apiScript = "const bindLibrary = (() => {\n" + api.replace(/^export function bindLibrary\(/m, "function bindLibrary(") +
  "\nreturn bindLibrary;\n})();";
const workerSource = [fs.readFileSync(libraryJs, "utf8"), apiScript, read("display_data.js"), read("worker.js")]
  .join("\n;\n");
const workerString = JSON.stringify(workerSource).replace(/<\//g, "<\\/")
  .replace(/\u2028/g, "\\u2028").replace(/\u2029/g, "\\u2029");

let html = read("index.html");
const replace = (from, to) => {
  if (!html.includes(from)) throw new Error("index.html lacks " + from);
  html = html.replace(from, () => to);
};
// The note that index.html is only the source, for whoever opens it from
// the repository.
const note = /<!-- source-note:[^]*?<!-- \/source-note -->\n/;
if (!note.test(html)) throw new Error("index.html lacks its source note");
html = html.replace(note, "");
replace('<link rel="stylesheet" href="style.css">', "<style>\n" + inline(read("style.css"), "style") + "</style>");
replace('<script src="app.js"></script>',
  "<script>\nself.ZANVER_WORKER_SOURCE = " + workerString + ";\n</script>\n" +
  "<script>\n" + inline(read("app.js"), "script") + "</script>");
fs.mkdirSync(path.dirname(path.resolve(outHtml)), { recursive: true });
fs.writeFileSync(outHtml, html);
