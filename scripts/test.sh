#!/usr/bin/env bash
# Builds bokal and runs every test. Usage: scripts/test.sh [build-folder]
# Through sudo, the packages are installed as root and the build is the calling user's.
set -euo pipefail
script=$(realpath "$0")
cd "$(dirname "$script")/.."
# The page's build and its tests in headless Chromium.
bash scripts/deps.sh emscripten chromium python3-websockets
build=${1:-build}
source scripts/prepare.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
bash scripts/web.sh --build-only --native "$build"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
