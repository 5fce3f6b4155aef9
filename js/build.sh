#!/usr/bin/env bash
# Builds the npm package's dist/: the library with Emscripten (the same
# build as the web page's, web/build.sh), made ES and CommonJS modules by
# js/wrap_wasm.mjs. `npm pack` in js/ runs it first (prepack), so a pack
# from a clean clone fails here, loudly, where Emscripten is missing.
#
#   js/build.sh [folder]     (the page's build folder; default build/web)
set -euo pipefail
js="$(cd "$(dirname "$0")" && pwd)"
out="${1:-$js/../build/web}"
if ! command -v emcc >/dev/null; then
  echo "js/build.sh: emcc not found: the package's WebAssembly is built with Emscripten" \
    "(Debian: apt-get install emscripten)" >&2
  exit 1
fi
bash "$js/../web/build.sh" "$out" >/dev/null
rm -rf "$js/dist"
node "$js/wrap_wasm.mjs" "$out/zanver.js" "$js/dist"
cp "$js/../LICENSE" "$js/LICENSE"
echo "built $js/dist" >&2
