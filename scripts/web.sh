#!/usr/bin/env bash
# Builds the page into build-web/page, a folder of static files that any static host serves,
# and serves it on 127.0.0.1 with the two headers that make it cross-origin isolated (so that
# it renders on every core; without them it renders on one thread). Installs what is missing
# with apt-get, as scripts/deps.sh does.
# The fonts are converted by a native build's tool, in build/ or the folder that --native names.
# Usage: scripts/web.sh [--port P] [--build-only] [--native FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
port=8080
serve=1
native=build
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=${2:?--port needs a value}; shift 2 ;;
    --port=*) port=${1#--port=}; shift ;;
    --build-only) serve=0; shift ;;
    --native) native=${2:?--native needs a folder}; shift 2 ;;
    *) echo "usage: scripts/web.sh [--port P] [--build-only] [--native FOLDER]" >&2; exit 2 ;;
  esac
done
bash scripts/deps.sh emscripten python3
# emscripten's optimizer needs the acorn module that Debian keeps there.
export NODE_PATH=/usr/share/nodejs
cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$native" --target bokal-fontconv -j"$(nproc)" >/dev/null
page=$PWD/build-web/page
for threads in ON OFF; do
  dir=build-web/$([ $threads = ON ] && echo threads || echo single)
  emcmake cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBOKAL_WEB_THREADS=$threads \
    -DBOKAL_FONTCONV="$(realpath "$native")/tools/fontconv/bokal-fontconv" -DBOKAL_PAGE_DIR="$page" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
done
[ $serve = 1 ] || exit 0
echo "The page: http://127.0.0.1:$port/"
exec /usr/bin/python3 tests/web/serve.py "$page" "$port"
