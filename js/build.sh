#!/usr/bin/env bash
# Builds the npm package's WebAssembly: the library with Emscripten (the
# same build as the web page's, web/build.sh), made an ES module in
# js/dist/zanver_wasm.js. Then `npm pack` in js/ makes the package.
#
#   js/build.sh [folder]     (the page's build folder; default build/web)
set -euo pipefail
js="$(cd "$(dirname "$0")" && pwd)"
out="${1:-$js/../build/web}"
bash "$js/../web/build.sh" "$out" >/dev/null
mkdir -p "$js/dist"
node "$js/wrap_wasm.mjs" "$out/zanver.js" "$js/dist/zanver_wasm.js"
cp "$js/../LICENSE" "$js/LICENSE"
echo "built $js/dist/zanver_wasm.js"
