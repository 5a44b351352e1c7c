#!/usr/bin/env bash
# Installs what is missing, builds bokal and starts it in a real window; the arguments go to
# bokal (s: windows follow the mouse live while dragged). Usage: scripts/run.sh [s]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=build
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target bokal
exec "$build/src/bokal" "$@"
