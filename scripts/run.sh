#!/usr/bin/env bash
# Installs what is missing, builds every program (bokal, bokal-render, the tools, the tests),
# and starts bokal in a real window; the arguments go to bokal (s: windows follow the mouse
# live while dragged). After it, `cmake --install build` works as well. Through sudo, the
# packages are installed as root and the build and the desktop are the calling user's.
# Usage: scripts/run.sh [s]
set -euo pipefail
script=$(realpath "$0")
cd "$(dirname "$script")/.."
build=build
source scripts/prepare.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
exec "$build/src/bokal" "$@"
