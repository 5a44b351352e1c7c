#!/usr/bin/env bash
# Many batch renderings in one folder at once, a third of them with a PNG copy, some of them
# killed at random moments; then checks what a user finds there: every picture whole and the
# one its report describes, a PNG copy only beside its own picture, the counter at the number
# of pictures, no temporary file left, no number given twice. Not one of the tests: it takes a
# minute or so and loads every core.
# Usage: bench/stress.sh [renderings [at-a-time [percent-killed]]]   (default 200 20 25)
set -euo pipefail
cd "$(dirname "$0")/.."
# bc sums the times; installed when missing, or named.
command -v bc >/dev/null || bash scripts/deps.sh bc
total=${1:-200}
parallel=${2:-20}
killpct=${3:-25}
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j6 --target bokal-render >/dev/null
render=$(pwd)/build/src/bokal-render
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Ten angles; each picture's report names its angle, and its reference shows what it must be.
angles=(2 6 10 14 18 22 26 30 34 38)
for a in "${angles[@]}"; do "$render" --vessel 1 --alfa "$a" --png -o "ref$a.tga" >/dev/null; done

# One rendering: every third with a PNG copy; killed after 0 to 0.4 s when chosen; its exit
# status is kept.
job() {
  local i=$1 a=${angles[$(($1 % ${#angles[@]}))]} rp rc=0 png=()
  (($1 % 3 == 0)) && png=(--png)
  "$render" --vessel 1 --alfa "$a" "${png[@]}" >"out.$i" 2>"err.$i" </dev/null &
  rp=$!
  if ((RANDOM % 100 < killpct)); then
    sleep "0.$(printf %03d $((RANDOM % 400)))"
    kill -9 "$rp" 2>/dev/null || true
  fi
  wait "$rp" || rc=$?
  echo "$rc" >"rc.$i"
}
export -f job
export render killpct
export angles_list="${angles[*]}"
start=$(date +%s.%N)
seq 0 $((total - 1)) | xargs -P "$parallel" -I{} bash -c 'angles=($angles_list); job {}' 2>/dev/null
seconds=$(echo "$(date +%s.%N) - $start" | bc)
# A last rendering removes what the killed ones left.
leftovers=$(find PICT -name '.bokal-tmp-*' | wc -l)
"$render" --vessel 1 --alfa "${angles[0]}" >out.last

exited=0 killed=0 other=0
for i in $(seq 0 $((total - 1))); do
  case $(cat "rc.$i") in
    0) exited=$((exited + 1)) ;;
    137) killed=$((killed + 1)) ;;
    *) other=$((other + 1)); echo "rendering $i: status $(cat "rc.$i"): $(cat "err.$i")" ;;
  esac
done

bad=0
counter=$(od -An -tu2 -N2 PICT/pict_num.dat | tr -d ' ')
pictures=$(find PICT -name 'pict[0-9][0-9][0-9][0-9].tga' | wc -l)
[ "$pictures" = "$counter" ] || { echo "counter $counter, but $pictures pictures"; bad=1; }
size=$((18 + 4 + 200 * 480 * 3))
for n in $(seq 0 $((counter - 1))); do
  p=$(printf PICT/pict%04d "$n")
  if [ "$(stat -c %s "$p.tga" 2>/dev/null)" != "$size" ]; then
    echo "$p.tga is not whole"
    bad=1
    continue
  fi
  alfa=$(sed -n 26p "$p.dat")
  match=""
  for a in "${angles[@]}"; do [ "$(sed -n 26p "ref$a.dat")" = "$alfa" ] && match=$a; done
  if [ -z "$match" ] || ! cmp -s "$p.tga" "ref$match.tga"; then
    echo "$p.tga is not the picture of its report"
    bad=1
  fi
  if [ -e "$p.png" ] && ! cmp -s "$p.png" "ref$match.png"; then
    echo "$p.png is the PNG copy of another picture"
    bad=1
  fi
  [ "$(sed -n 34p "$p.dat" | cut -c1-10)" = "$(sed -n 34p "ref$match.dat" | cut -c1-10)" ] ||
    { echo "$p.dat has no time line"; bad=1; }
done
temporaries=$(find PICT -name '.bokal-tmp-*' | wc -l)
[ "$temporaries" = 0 ] || { echo "$temporaries temporary files left"; bad=1; }
given=$(cat out.* | grep '\.tga$' | sort | uniq -d | wc -l)
copies=$(find PICT -name 'pict[0-9][0-9][0-9][0-9].png' | wc -l)
[ "$given" = 0 ] || { echo "$given numbers given twice"; bad=1; }
[ "$other" = 0 ] || bad=1

echo "renderings: $total, $parallel at a time, in $seconds s"
echo "exited: $exited, killed: $killed, other failures: $other"
echo "temporary files of killed runs: $leftovers, removed by one more rendering"
echo "pictures: $pictures, PNG copies: $copies, counter: $counter, temporary files left:" \
  "$temporaries, numbers given twice: $given"
[ "$bad" = 0 ] && echo "every picture whole and the one of its report, every PNG copy its own" ||
  { echo "FAILED"; exit 1; }
