#!/usr/bin/env bash
# The programs under a limit of their address space (ulimit -v), as a shared machine may set:
# within 600,000 KB each does its work, the batch renderer's picture byte for byte the one it
# makes without a limit, on one thread and on many; where memory runs out the two programs say
# so with error 4 and the tools with a plain message, never with an abort.
# Usage: memory_limits_test.sh BOKAL BOKAL-RENDER BOKAL-ICONS BOKAL-PNG2IMG BOKAL-TESTPAGE
set -uo pipefail
bokal=$1 render=$2 icons=$3 png2img=$4 testpage=$5
source "$(dirname "$0")/checks.sh"
cd "$work"

# Runs the command with at most $1 KB of address space.
limited() {
  (
    ulimit -v "$1"
    shift
    "$@"
  )
}

"$render" --quiet -o free.tga </dev/null || fail "bokal-render without a limit"

limited 600000 env -u DISPLAY "$bokal" --version >/dev/null || fail "bokal --version"
limited 600000 "$render" --version >/dev/null || fail "bokal-render --version"
for run in "" "--threads 1" "--threads 16" "BOKAL_MEMORY=4095"; do
  rm -f limited.tga
  if [[ $run == BOKAL_MEMORY=* ]]; then
    limited 600000 env "$run" "$render" --quiet -o limited.tga </dev/null
  else
    # shellcheck disable=SC2086
    limited 600000 "$render" $run --quiet -o limited.tga </dev/null
  fi
  status=$?
  [ $status -eq 0 ] || fail "bokal-render $run within 600,000 KB: status $status"
  cmp -s free.tga limited.tga || fail "bokal-render $run within 600,000 KB: another picture"
done
mkdir icons
limited 600000 "$icons" icons >/dev/null || fail "bokal-icons within 600,000 KB"
limited 600000 "$icons" --desktop-icon icon.png || fail "bokal-icons --desktop-icon"
limited 600000 "$png2img" icon.png icon.img || fail "bokal-png2img within 600,000 KB"
limited 600000 "$testpage" --png page.png >/dev/null || fail "bokal-testpage within 600,000 KB"

# The least address space in which the program answers --version: its libraries and its own
# start fit, and little more.
least() {
  for kb in $(seq 2000 500 200000); do
    if limited "$kb" "$@" --version >/dev/null 2>&1; then
      echo "$kb"
      return
    fi
  done
  echo 200000
}

# Just above that, a picture eight times as large runs out of memory: error 4.
kb=$(($(least "$render") + 1000))
limited "$kb" "$render" --scale 8 --png --quiet </dev/null >/dev/null 2>err
status=$?
[ $status -eq 4 ] || fail "bokal-render in $kb KB: status $status, not 4: $(head -c 300 err)"
grep -q 'Ошибка #4 !' err && grep -q 'Нет памяти (Out of memory)' err ||
  fail "bokal-render in $kb KB: no error 4 on standard error: $(head -c 300 err)"

# The icons need more than that too: a plain message and status 1.
kb=$(($(least "$icons") + 1000))
mkdir few
limited "$kb" "$icons" few >/dev/null 2>err
status=$?
[ $status -eq 1 ] || fail "bokal-icons in $kb KB: status $status, not 1: $(head -c 300 err)"
[ "$(cat err)" = "bokal-icons: out of memory" ] ||
  fail "bokal-icons in $kb KB: '$(head -c 300 err)', not 'bokal-icons: out of memory'"

finish memory_limits_test
