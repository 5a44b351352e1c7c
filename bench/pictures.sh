#!/usr/bin/env bash
# Times whole pictures, in one run on one machine:
#  1. the batch renderer (heap checks on, as shipped) against POV-Ray 3.7 rendering the same
#     vessels (its "Trace Time"; the faceted tumbler against type4.pov, an approximation with
#     flat polygons), on 1, 2, 4, 8 and all threads (bokal --threads N, POV-Ray +WTN). Each run
#     of bokal-render gives the time of its frame loop (from the report) and the time of the
#     whole process, from its start to its end. At the end the table of the figures: the frame
#     loop against POV-Ray on 1 and on all threads, the speed-ups of both programs on all
#     threads, and the whole process against its frame loop on 1 and on all threads;
#  2. the desktop in a real window under Xvfb against the batch renderer, on one thread and on
#     all threads: the same vessel rendered from the desktop, then by bokal-render.
# The runs of the programs compared alternate, so that both meet the same load of the machine;
# a ratio is the median of the ratios of each run to the run of the other program right after
# it (of the process to its own frame loop, run by run). Every result also goes to a table of
# tab-separated values for bench/plot.sh.
# Needs: bash 5, cmake and the build's compiler, awk, sed, sort; povray for the figures side
# by side (without it, bokal's alone); Xvfb and xdotool for part 2.
# Usage: bench/pictures.sh [runs]   (default 15)
#   THREADS="1 2 4 8 15"  the thread counts (default 1 2 4 8 and the cores); the table takes
#                         1 and the last
#   OUT=file              the table of values (default build/pictures.tsv)
#   XDISPLAY=:99          the display Xvfb opens for part 2; DESKTOP=0 leaves part 2 out
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_NUMERIC=C
runs=${1:-15}
root=$(pwd)
cores=$(nproc)
threads=${THREADS:-"1 2 4 8 $cores"}
all=${threads##* }
out=${OUT:-$root/build/pictures.tsv}
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$cores" --target bokal-render bokal >/dev/null
work=$(mktemp -d)
xpid=""
cleanup() {
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cp bench/povray/*.pov bench/povray/*.inc "$work"
pov=$(command -v povray || true)
[ -n "$pov" ] || echo "povray is not installed (apt-get install povray): bokal only" >&2

# Prints "median min" of the numbers in file $1.
stats() { sort -g "$1" | awk '{a[NR] = $1} END {printf "%.4f %.4f", a[int((NR + 1) / 2)], a[1]}'; }
# Appends $1 / $2 to file $3.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {print a / b}' >>"$3"; }
# The time of the frame loop in the newest report of folder $1.
report_time() { sed -n 's/^Время синтеза = \(.*\) секунд$/\1/p' "$(ls -t "$1"/PICT/pict[0-9]*.dat | head -1)"; }
# Vessel $1 by the batch renderer on $2 threads; prints the time of its frame loop and that of
# the whole process.
batch() {
  (
    cd "$work" && rm -rf PICT
    start=$EPOCHREALTIME
    "$root/build/src/bokal-render" --vessel "$1" --threads "$2" >/dev/null
    end=$EPOCHREALTIME
    echo "$(report_time .) $(awk -v a="$start" -v b="$end" 'BEGIN {print b - a}')"
  )
}
# Vessel $1 by POV-Ray on $2 threads; prints its Trace Time.
povray_time() {
  (cd "$work" && povray +Itype"$1".pov +W200 +H480 -A -D +FN File_Gamma=1.0 +Otype"$1".png \
    +WT"$2" 2>&1 | sed -n 's/.*Trace Time:.*(\(.*\) seconds)/\1/p')
}

printf 'what\tvessel\tthreads\tother_median\tbokal_median\tbokal_best\tratio\n' >"$out"
printf '%-7s %-8s %-20s %-20s %-22s %s\n' vessel threads "POV-Ray median/best" \
  "bokal median/best" "bokal/POV-Ray median" "process/frame median"
for v in 1 2 3 4; do
  for t in $threads; do
    for f in bokal wall pov ratio process; do : >"$work/$f"; done
    for _ in $(seq "$runs"); do
      read -r b w <<<"$(batch "$v" "$t")"
      echo "$b" >>"$work/bokal"
      echo "$w" >>"$work/wall"
      ratio "$w" "$b" "$work/process"
      if [ -n "$pov" ]; then
        p=$(povray_time "$v" "$t")
        echo "$p" >>"$work/pov"
        ratio "$b" "$p" "$work/ratio"
      fi
    done
    read -r bm bn <<<"$(stats "$work/bokal")"
    read -r wm _ <<<"$(stats "$work/wall")"
    read -r xm _ <<<"$(stats "$work/process")"
    printf 'process\t%s\t%s\t%s\t%s\t%s\t%s\n' "$v" "$t" "$wm" "$bm" "$bn" "$xm" >>"$out"
    if [ -s "$work/pov" ]; then
      read -r pm pn <<<"$(stats "$work/pov")"
      read -r rm _ <<<"$(stats "$work/ratio")"
      printf '%-7s %-8s %-20s %-20s %-22.2f %.2f\n' "$v" "$t" "$pm / $pn s" "$bm / $bn s" "$rm" "$xm"
      printf 'povray\t%s\t%s\t%s\t%s\t%s\t%s\n' "$v" "$t" "$pm" "$bm" "$bn" "$rm" >>"$out"
    else
      printf '%-7s %-8s %-20s %-20s %-22s %.2f\n' "$v" "$t" "-" "$bm / $bn s" "-" "$xm"
      printf 'povray\t%s\t%s\t-\t%s\t%s\t-\n' "$v" "$t" "$bm" "$bn" >>"$out"
    fi
  done
done

# The table of the figures, from the table of values: one column a vessel.
echo
awk -F'\t' -v all="$all" '
  function cell(x, f) { return x == "" || x == "-" ? "-" : sprintf(f, x) }
  function per(a, b) { return a == "" || b == "" || a == "-" || b == "-" ? "-" : a / b }
  $1 == "povray" { pov[$2, $3] = $4; bokal[$2, $3] = $5; vs[$2, $3] = $7 }
  $1 == "process" { proc[$2, $3] = $7 }
  END {
    print "| figure | tumbler | wine glass | cocktail glass | faceted (10) |"
    print "|---|---|---|---|---|"
    line = "| frame loop, 1 thread, / POV-Ray 1 thread |"
    for (v = 1; v <= 4; v++) line = line " " cell(vs[v, 1], "%.2f") " |"
    print line
    if (all != 1) {
      line = "| frame loop, " all " threads, / POV-Ray " all " threads |"
      for (v = 1; v <= 4; v++) line = line " " cell(vs[v, all], "%.2f") " |"
      print line
      line = "| speed-up at " all " threads, bokal / POV-Ray |"
      for (v = 1; v <= 4; v++)
        line = line " " cell(per(bokal[v, 1], bokal[v, all]), "%.1f") " / " \
               cell(per(pov[v, 1], pov[v, all]), "%.1f") " |"
      print line
    }
    line = "| whole `bokal-render` process / frame loop, 1 thread |"
    for (v = 1; v <= 4; v++) line = line " " cell(proc[v, 1], "%.2f") " |"
    print line
    if (all != 1) {
      line = "| whole `bokal-render` process / frame loop, " all " threads |"
      for (v = 1; v <= 4; v++) line = line " " cell(proc[v, all], "%.2f") " |"
      print line
    }
  }' "$out"

[ "${DESKTOP:-1}" = 0 ] && exit 0
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "Xvfb or xdotool is not installed (apt-get install xvfb xdotool): no desktop" >&2
  exit 0
fi
export DISPLAY=${XDISPLAY:-:99}
Xvfb "$DISPLAY" -screen 0 1600x1200x24 >/dev/null 2>&1 &
xpid=$!
sleep 1
export SDL_AUDIODRIVER=dummy

# Waits until the newest report in folder $1 holds its time, at most 60 s.
wait_report() {
  for _ in $(seq 600); do
    [ -n "$(ls "$1"/PICT/pict[0-9]*.dat 2>/dev/null)" ] && [ -n "$(report_time "$1")" ] && return 0
    sleep 0.1
  done
  return 1
}

echo
printf '%-7s %-8s %-20s %-20s %s\n' vessel threads "batch median/best" "desktop median/best" \
  "desktop/batch median"
for t in 1 "$cores"; do
  desk=$(mktemp -d)
  (cd "$desk" && exec "$root/build/src/bokal" --threads "$t" >/dev/null 2>&1) &
  bpid=$!
  win=""
  for _ in $(seq 100); do
    win=$(xdotool search --name '^bokal$' 2>/dev/null | head -1) && [ -n "$win" ] && break
    sleep 0.1
  done
  # The window shows the 640x480 screen at a whole scale; the buttons lie in screen pixels.
  scale=$(($(xdotool getwindowgeometry --shell "$win" | sed -n 's/^WIDTH=//p') / 640))
  click() { xdotool mousemove --window "$win" $(($1 * scale)) $(($2 * scale)) click 1; sleep 0.3; }
  # The desktop starts with the cocktail glass; a click on the vessel steps 3, 2, 1, 3, ...
  for v in 3 2 1; do
    : >"$work/desk" && : >"$work/batch" && : >"$work/ratio"
    for _ in $(seq "$runs"); do
      rm -f "$desk"/PICT/pict[0-9]*.dat
      click 108 330  # Синтез изображения
      wait_report "$desk"
      d=$(report_time "$desk")
      xdotool key --window "$win" space
      sleep 0.3
      read -r b _ <<<"$(batch "$v" "$t")"
      echo "$d" >>"$work/desk" && echo "$b" >>"$work/batch"
      awk -v a="$d" -v b="$b" 'BEGIN {print a / b}' >>"$work/ratio"
    done
    read -r dm dn <<<"$(stats "$work/desk")"
    read -r bm bn <<<"$(stats "$work/batch")"
    read -r rm _ <<<"$(stats "$work/ratio")"
    printf '%-7s %-8s %-20s %-20s %.2f\n' "$v" "$t" "$bm / $bn s" "$dm / $dn s" "$rm"
    printf 'desktop\t%s\t%s\t%s\t%s\t%s\t%s\n' "$v" "$t" "$bm" "$dm" "$dn" "$rm" >>"$out"
    click 45 82  # the vessel: the next one
  done
  kill "$bpid" 2>/dev/null || true
  wait "$bpid" 2>/dev/null || true
  rm -rf "$desk"
done
