#!/usr/bin/env bash
# Plots the speed-up against the thread count from the table of bench/pictures.sh: for each
# vessel the median time on one thread over the median time on N threads, for bokal-render
# and for POV-Ray, with the ideal line, drawn by gnuplot.
# Usage: bench/plot.sh [table] [picture]   (defaults build/pictures.tsv, docs/speedup.png)
set -euo pipefail
cd "$(dirname "$0")/.."
# gnuplot draws it; installed when missing, or named.
command -v gnuplot >/dev/null || bash scripts/deps.sh gnuplot-nox
table=${1:-build/pictures.tsv}
png=${2:-docs/speedup.png}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
# One file per program and vessel: threads and speed-up; its title and vessel in the file
# "titles".
awk -F'\t' -v dir="$data" '
  $1 == "povray" { v = $2; n[v]++; t[v, n[v]] = $3; p[v, n[v]] = $4; b[v, n[v]] = $5 }
  END {
    split("conical tumbler,wine glass,cocktail glass,faceted tumbler", name, ",")
    for (prog = 1; prog <= 2; prog++)
      for (v = 1; v <= 4; v++) {
        if (!n[v] || (prog == 2 && p[v, 1] == "-")) continue
        f = dir "/" prog v
        print f "\t" (prog == 1 ? "bokal, " : "POV-Ray, ") name[v] "\t" v >> (dir "/titles")
        for (i = 1; i <= n[v]; i++)
          print t[v, i], prog == 1 ? b[v, 1] / b[v, i] : p[v, 1] / p[v, i] > f
      }
  }' "$table"
max=$(awk -F'\t' '$1 == "povray" && $3 > m {m = $3} END {print m}' "$table")
plots='x title "ideal" with lines dashtype 2 lc rgb "#888888"'
# A vessel has one colour; bokal's line is solid, POV-Ray's dotted.
while IFS=$'\t' read -r file title vessel; do
  style=$([[ $title == POV* ]] && echo "dashtype 3 pt 6" || echo "pt 7")
  plots+=", \"$file\" using 1:2 with linespoints lw 2 lc $vessel $style title \"$title\""
done <"$data/titles"
gnuplot <<GNUPLOT
set terminal pngcairo size 800,560 font "DejaVu Sans,11"
set output "$png"
set title "Speed-up of one picture against the thread count (median times)"
set xlabel "threads"
set ylabel "time on 1 thread / time on N threads"
set key left top
set grid
set xrange [1:$max]
set yrange [0:$max]
plot $plots
GNUPLOT
echo "$png"
