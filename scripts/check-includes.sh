#!/usr/bin/env bash
# Fails on an #include that runs back up the layers: a file below src/LAYER/ may include the
# headers of its own layer, of the layers below it in the table, and the fatal errors
# (platform/error.h), which every layer may use. Usage: scripts/check-includes.sh [SRC-FOLDER]
set -euo pipefail
src=${1:-"$(dirname "$0")/../src"}

# Each layer and the layers below it, from the bottom up.
declare -A below=(
  [platform]=""
  [math]=""
  [objects]="math"
  [trace]="objects math"
  [output]="math platform"
  [desktop]="platform"
  [app]="trace objects math output desktop platform"
)

status=0
while IFS= read -r -d '' file; do
  rel=${file#"$src"/}
  layer=${rel%%/*}
  if [[ ! -v below[$layer] ]]; then
    echo "$rel: the folder $layer is no layer of the table" >&2
    status=1
    continue
  fi
  while IFS=: read -r line header; do
    [[ $header == */* ]] || continue  # beside the including file
    top=${header%%/*}
    [[ $top == "$layer" || $header == platform/error.h || " ${below[$layer]} " == *" $top "* ]] &&
      continue
    echo "$rel:$line: includes $header, which is not in a layer below $layer" >&2
    status=1
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
           sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/')
done < <(find "$src" -name '*.h' -print0 -o -name '*.cpp' -print0)
exit $status
