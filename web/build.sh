#!/usr/bin/env bash
# Builds the page: the library with Emscripten, then one self-contained
# HTML file.
#
#   web/build.sh [folder]     (default: build/web)
#
# Leaves <folder>/zanver.html (the page) and <folder>/zanver.js (the
# library for Node, as the tests load it).
set -euo pipefail
web="$(cd "$(dirname "$0")" && pwd)"
out="$(mkdir -p "${1:-$web/../build/web}" && cd "${1:-$web/../build/web}" && pwd)"
# Debian's Emscripten runs its tools with the system's Node, which finds
# its modules there.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
emcmake cmake -S "$web" -B "$out/wasm" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$out/wasm" -j"${JOBS:-8}"
cp "$out/wasm/zanver.js" "$out/zanver.js"
node "$web/assemble.mjs" "$out/zanver.js" "$out/zanver.html"
echo "built $out/zanver.html"
