#!/usr/bin/env bash
# The page's sin, cos and atan2 against glibc's over every argument that the pictures take:
# the table's tool built for node prints the digest of its results, which must be the native
# tool's. Skipped while the page is not built, and where glibc's path differs from the table's.
# Usage: sincos_test.sh NATIVE-BOKAL-SINCOS NODE-BOKAL-SINCOS.js TABLE
set -uo pipefail
native=$1 node_tool=$2 table=$3
[ -f "$node_tool" ] || { echo "skipped: the page is not built"; exit 77; }
"$native" --check "$table"
status=$?
[ $status -eq 0 ] || exit $status
want=$("$native" --digest) || exit 1
got=$(node "$node_tool" --digest) || exit 1
echo "native: $want"
echo "page:   $got"
[ "$got" = "$want" ] || { echo "FAIL: the page's sin, cos or atan2 differ from glibc's"; exit 1; }
