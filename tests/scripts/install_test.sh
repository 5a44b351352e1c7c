#!/usr/bin/env bash
# cmake --install into a scratch prefix: the programs, their data, the manual pages, the menu
# entry and its icon land where a Debian system looks for them, and the installed programs
# work from a folder that has nothing to do with the source. The manual pages are formatted
# without a warning and the menu entry is valid where man and desktop-file-validate exist.
# Usage: install_test.sh BUILD-FOLDER
set -uo pipefail
build=$1
source "$(dirname "$0")/checks.sh"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
for file in bin/bokal bin/bokal-render share/bokal/wins.dat share/bokal/VESSEL1.IMG \
            share/man/man1/bokal.1.gz share/man/man1/bokal-render.1.gz \
            share/applications/bokal.desktop share/icons/hicolor/128x128/apps/bokal.png \
            share/doc/bokal/copyright share/doc/bokal/changelog.gz; do
  [ -s "$prefix/$file" ] || fail "$file not installed"
done
[ ! -e "$prefix/share/bokal/fonts" ] || fail "the fonts of the build are installed"
grep -qx 'Terminal=false' "$prefix/share/applications/bokal.desktop" ||
  fail "the menu entry does not say Terminal=false"
# From the menu, the current folder may be any: the pictures go to the user's pictures folder.
grep -qx 'Exec=bokal --pictures' "$prefix/share/applications/bokal.desktop" ||
  fail "the menu entry does not start bokal with --pictures"

# The installed batch renderer, from an unrelated folder.
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && "$prefix/bin/bokal-render" --vessel 3 --quiet </dev/null) ||
  fail "the installed bokal-render failed"
[ -s "$work/elsewhere/PICT/pict0000.tga" ] || fail "the installed bokal-render wrote no picture"

if command -v man >/dev/null; then
  for page in "$prefix"/share/man/man1/*.1.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
    LC_ALL=C.UTF-8 man -l "$page" 2>/dev/null | grep -q '^NAME' || fail "$(basename "$page"): no NAME"
  done
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/bokal.desktop" || fail "menu entry invalid"
fi

finish install
