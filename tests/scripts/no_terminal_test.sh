#!/usr/bin/env bash
# The death tests of each test program with standard input a pseudo-terminal, as at a user's
# terminal: the child of a death test that reaches an error screen must not wait for a key.
# A test program that has not ended after a minute fails.
# Usage: no_terminal_test.sh TEST-PROGRAM...
set -uo pipefail
failures=0
for program in "$@"; do
  output=$(timeout -k 5 60 script -qec "'$program' --gtest_filter='*Death*'" /dev/null \
    </dev/null 2>&1)
  status=$?
  if [ $status -ne 0 ]; then
    echo "FAIL: $(basename "$program") with a terminal: exit status $status (124: it waited)"
    printf '%s\n' "$output" | tail -n 40
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
