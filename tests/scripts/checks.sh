# Shared by the script tests: `work`, a scratch folder removed at the end; `fail`, which
# reports a failed check and counts it; `finish NAME`, which ends with the tests' status.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

finish() {
  [ $failures -eq 0 ] && echo "$1: all cases pass"
  exit $((failures > 0))
}
