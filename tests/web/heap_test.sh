#!/usr/bin/env bash
# The page's heap in node: its own test of the segments (bokal-heap-node), then the four
# vessels rendered five times over in one process, whose heap footprint must be the same after
# every round: a page that renders for hours takes no more memory with each picture.
# Usage: heap_test.sh NODE-BUILD-FOLDER; skipped while the page is not built.
set -uo pipefail
build=$(realpath "$1")
[ -f "$build/bokal-heap-node.js" ] || { echo "skipped: the page is not built"; exit 77; }
node "$build/bokal-heap-node.js" || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rounds=5
for ((i = 0; i < rounds; i++)); do
  for vessel in 1 2 3 4; do echo "--vessel $vessel -o $work/v$vessel.tga"; done
done | (cd "$work" && node "$build/bokal-render-node.js" --footprint) >"$work/footprints" || exit 1
mapfile -t footprints <"$work/footprints"
[ ${#footprints[@]} -eq $((rounds * 4)) ] || { echo "FAIL: ${#footprints[@]} renderings"; exit 1; }
echo "footprint after each round: ${footprints[3]} ${footprints[7]} ${footprints[11]}" \
  "${footprints[15]} ${footprints[19]}"
for ((i = 7; i < rounds * 4; i += 4)); do
  [ "${footprints[$i]}" = "${footprints[3]}" ] ||
    { echo "FAIL: the heap's footprint grows with the renderings"; exit 1; }
done
