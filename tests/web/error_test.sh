#!/usr/bin/env bash
# An error in the midst of the tracer on the page (bokal-error-node): its message is shown and
# the program ends with the error's status, without waiting for a key.
# Usage: error_test.sh NODE-BUILD-FOLDER; skipped while the page is not built.
set -uo pipefail
program=$(realpath "$1")/bokal-error-node.js
[ -f "$program" ] || { echo "skipped: the page is not built"; exit 77; }
output=$(node "$program" 2>&1 </dev/null)
status=$?
printf '%s\n' "$output" | cut -c1-200 | tail -20
[ $status -eq 4 ] || { echo "FAIL: status $status, not 4"; exit 1; }
grep -q '^shown$' <<<"$output" || { echo "FAIL: the last screen was not shown"; exit 1; }
grep -q 'Нет памяти' <<<"$output" || { echo "FAIL: no message of error 4"; exit 1; }
