#!/usr/bin/env bash
# The programs' command lines as a user meets them: --help and --version on standard output
# with status 0 (bokal without a display) and a failed write told, wrong values with status 2
# and nothing written, and bokal-render's --scale and --quiet.
# Usage: cli_test.sh VERSION BOKAL BOKAL-RENDER BOKAL-PNG2IMG BOKAL-ICONS BOKAL-TESTPAGE
#                    BOKAL-FONTCONV
set -uo pipefail
version=$1 bokal=$2 render=$3 png2img=$4 icons=$5 testpage=$6 fontconv=$7
source "$(dirname "$0")/checks.sh"
cd "$work"

# No display of any kind: the two answers must come before the window is asked for.
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11)

for program in "$bokal" "$render" "$png2img" "$icons" "$testpage" "$fontconv"; do
  name=$(basename "$program")
  "${nodisplay[@]}" "$program" --help >out 2>err </dev/null
  status=$?
  [ $status -eq 0 ] || fail "$name --help: status $status"
  grep -q "^usage: $name" out || fail "$name --help: no usage on standard output"
  [ ! -s err ] || fail "$name --help: wrote on standard error: $(cat err)"
  "${nodisplay[@]}" "$program" --version >out 2>err </dev/null
  status=$?
  [ $status -eq 0 ] || fail "$name --version: status $status"
  [ "$(cat out)" = "$name $version" ] || fail "$name --version: '$(cat out)', not '$name $version'"
  [ ! -s err ] || fail "$name --version: wrote on standard error: $(cat err)"
  # An answer that cannot be written is a failure, and says so.
  for option in --help --version; do
    "${nodisplay[@]}" "$program" $option >/dev/full 2>err </dev/null
    status=$?
    [ $status -ne 0 ] || fail "$name $option >/dev/full: status 0"
    grep -q "^$name: .*standard output" err || fail "$name $option >/dev/full: no message: $(cat err)"
  done
done
[ ! -e PICT ] || fail "--help or --version made PICT/"

# Wrong options and values: status 2, the usage on standard error, no file.
for words in "--scale 0" "--scale 9" "--scale 1.5" "--scale" "--quiet=1" "--help=1" "--vessel 7"; do
  # shellcheck disable=SC2086
  "$render" $words >out 2>err </dev/null
  status=$?
  [ $status -eq 2 ] || fail "bokal-render $words: status $status, not 2"
  grep -q "^usage: bokal-render" err || fail "bokal-render $words: no usage on standard error"
  [ ! -s out ] || fail "bokal-render $words: wrote on standard output"
  [ ! -e PICT ] || fail "bokal-render $words: made PICT/"
  rm -rf PICT
done
for program in "$png2img" "$icons" "$testpage" "$fontconv"; do
  "$program" --frobnicate a b c >out 2>err </dev/null
  status=$?
  [ $status -eq 2 ] || fail "$(basename "$program") with wrong arguments: status $status, not 2"
  grep -q "^usage: $(basename "$program")" err || fail "$(basename "$program"): no usage on standard error"
done

# Width and height of a Targa file.
size() { od -An -tu2 -j12 -N4 "$1" | tr -s ' ' | sed 's/^ //'; }

# --scale 1 is the picture without it, byte for byte; --scale 2 is twice as large each way.
mkdir plain one two
(cd plain && "$render" --vessel 1 >/dev/null 2>&1 </dev/null) || fail "bokal-render failed"
(cd one && "$render" --vessel 1 --scale 1 >/dev/null 2>&1 </dev/null) || fail "--scale 1 failed"
(cd two && "$render" --vessel 1 --scale=2 --quiet >out 2>err </dev/null) || fail "--scale 2 failed"
cmp -s plain/PICT/pict0000.tga one/PICT/pict0000.tga || fail "--scale 1 changed the picture"
plain=$(size plain/PICT/pict0000.tga) two=$(size two/PICT/pict0000.tga)
[ "$plain" = "200 480" ] || fail "plain picture: $plain"
[ "$two" = "400 960" ] || fail "--scale 2: $two"
[ "$(stat -c %s two/PICT/pict0000.tga)" -eq $((18 + 4 + 400 * 960 * 3)) ] ||
  fail "--scale 2: the file is not whole"
# --quiet: nothing on either stream, and yet the files.
[ ! -s two/out ] || fail "--quiet wrote the names: $(cat two/out)"
[ ! -s two/err ] || fail "--quiet wrote on standard error: $(cat two/err)"
[ -s two/PICT/pict0000.dat ] || fail "--quiet wrote no report"

# At a terminal the progress bar counts every row of a larger picture to its end.
mkdir bar
(cd bar && timeout 120 script -qec "'$render' --scale 2" /dev/null </dev/null >out 2>&1)
status=$?
[ $status -eq 0 ] || fail "--scale 2 with the progress bar: status $status"
grep -q '960/960' bar/out || fail "--scale 2: the progress bar did not reach 960/960"
! grep -q '961/960' bar/out || fail "--scale 2: the bar ran past its end"

# A picture that needs more memory than the machine has is error 4, and writes nothing.
if [ -z "${BOKAL_HEAP_UNGUARDED:-}" ]; then
  mkdir small
  (cd small && BOKAL_MEMORY=1 "$render" --scale 8 --png >out 2>err </dev/null)
  status=$?
  [ $status -eq 4 ] || fail "out of memory: status $status, not 4: $(cat small/err)"
  grep -q 'Нет памяти' small/err || fail "out of memory: no message 4 on standard error"
  [ -z "$(ls small/PICT 2>/dev/null | grep -v pict_num)" ] || fail "out of memory: files left"
fi

finish "command lines"
