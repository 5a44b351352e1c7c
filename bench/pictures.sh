#!/usr/bin/env bash
# Times whole pictures as the batch renderer makes them (heap checks on, as shipped: the time
# of the frame loop from the report) against POV-Ray 3.7 rendering the same vessels on one
# thread (its "Trace Time"). The runs of both programs alternate on one core, so that both
# meet the same load of the machine; the ratio is the median of the ratios of each run of
# bokal to the run of POV-Ray right after it.
# Usage: bench/pictures.sh [runs]   (default 15; CPU=n picks the core, default 1)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
cpu=${CPU:-1}
root=$(pwd)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target bokal-render >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp bench/povray/*.pov bench/povray/*.inc "$work"
pov=$(command -v povray || true)
[ -n "$pov" ] || echo "povray is not installed (apt-get install povray): bokal only" >&2

# Prints "median min" of the numbers in file $1.
stats() { sort -g "$1" | awk '{a[NR] = $1} END {printf "%.4f %.4f", a[int((NR + 1) / 2)], a[1]}'; }

printf '%-7s %-20s %-20s %s\n' vessel "POV-Ray median/best" "bokal median/best" "bokal/POV-Ray median"
for v in 1 2 3 4; do
  : >"$work/bokal" && : >"$work/pov" && : >"$work/ratio"
  for _ in $(seq "$runs"); do
    b=$(cd "$work" && rm -rf PICT && taskset -c "$cpu" "$root/build/src/bokal-render" --vessel "$v" >/dev/null &&
      sed -n 's/^Время синтеза = \(.*\) секунд$/\1/p' PICT/pict0000.dat)
    echo "$b" >>"$work/bokal"
    if [ -n "$pov" ] && [ "$v" -le 3 ]; then
      p=$(cd "$work" && taskset -c "$cpu" povray +Itype$v.pov +W200 +H480 -A -D +FN File_Gamma=1.0 \
        +Otype$v.png +WT1 2>&1 | sed -n 's/.*Trace Time:.*(\(.*\) seconds)/\1/p')
      echo "$p" >>"$work/pov"
      # Each pair of runs follows one another, so its ratio sees one state of the machine.
      awk -v a="$b" -v b="$p" 'BEGIN {print a / b}' >>"$work/ratio"
    fi
  done
  read -r bm bn <<<"$(stats "$work/bokal")"
  if [ -s "$work/pov" ]; then
    read -r pm pn <<<"$(stats "$work/pov")"
    read -r rm _ <<<"$(stats "$work/ratio")"
    printf '%-7s %-20s %-20s %.2f\n' "$v" "$pm / $pn s" "$bm / $bn s" "$rm"
  else
    printf '%-7s %-20s %-20s %s\n' "$v" "-" "$bm / $bn s" "-"
  fi
done
