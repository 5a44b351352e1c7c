#!/usr/bin/env bash
# Builds the fuzz targets with clang in BUILD-FOLDER and runs each for SECONDS (60 unless
# given); fails on a crash, a hang or a leak. Usage: tests/fuzz/run.sh BUILD-FOLDER [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: run.sh BUILD-FOLDER [SECONDS]}
seconds=${2:-60}
# The targets work in a folder of their own, so every path given to them is absolute.
mkdir -p "$build"
build=$(cd "$build" && pwd)
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBOKAL_WERROR=ON \
  >/dev/null
cmake --build "$build" -j8 --target fuzz_wins fuzz_picture
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
run() {
  local target=$1; shift
  mkdir -p "$build/corpus/$target" "$build/artifacts"
  "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
    -artifact_prefix="$build/artifacts/$target-" "$@" \
    "$build/corpus/$target" "$here/seeds/$target"
}
run wins -max_len=2048
# Pictures up to just past the largest file the loader takes.
run picture -max_len=65600
