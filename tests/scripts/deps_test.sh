#!/usr/bin/env bash
# scripts/deps.sh against stand-ins for id, dpkg-query, sudo and apt-get: every package
# missing, the user root, a user with sudo, a user without it. The stand-ins write down how
# apt-get was called and with which DEBIAN_FRONTEND.
# Usage: deps_test.sh SOURCE-FOLDER
set -uo pipefail
deps="$1/scripts/deps.sh"
source "$(dirname "$0")/checks.sh"

# A folder of programs: the tools that deps.sh needs and the stand-ins; with sudo or not.
make_bin() {
  local bin="$work/$1" uid="$2" with_sudo="$3"
  mkdir -p "$bin"
  for tool in bash env grep; do ln -s "$(command -v $tool)" "$bin/$tool"; done
  printf '#!/bin/sh\necho %s\n' "$uid" >"$bin/id"
  printf '#!/bin/sh\nexit 1\n' >"$bin/dpkg-query"
  printf '#!/bin/sh\necho "frontend=$DEBIAN_FRONTEND $*" >>"%s"\n' "$work/$1.log" >"$bin/apt-get"
  if [ "$with_sudo" = yes ]; then
    # sudo resets the environment, as the real one does.
    printf '#!/bin/sh\necho "sudo $*" >>"%s"\nexec env -u DEBIAN_FRONTEND "$@"\n' \
      "$work/$1.log" >"$bin/sudo"
  fi
  chmod +x "$bin"/*
}

run() {
  local bin=$1; shift
  PATH="$work/$bin" DEBIAN_FRONTEND= bash "$deps" "$@" </dev/null >"$work/$bin.out" 2>&1
}

# Root: apt-get straight, never asking, without the recommended packages; the packages
# named on the command line as well.
make_bin root 0 no
run root lintian
status=$?
[ $status -eq 0 ] || fail root "exit status $status"
grep -q 'frontend=noninteractive .*install .*--no-install-recommends .*libsdl2-dev.* lintian' \
  "$work/root.log" || fail root "apt-get install not as expected: $(cat "$work/root.log")"

# Through sudo: the frontend must survive sudo's reset of the environment.
make_bin user 1000 yes
run user
status=$?
[ $status -eq 0 ] || fail sudo "exit status $status"
grep -q '^sudo ' "$work/user.log" || fail sudo "sudo not used"
grep -q 'frontend=noninteractive .*install .*--no-install-recommends' "$work/user.log" ||
  fail sudo "apt-get install not as expected: $(cat "$work/user.log")"
if grep -q 'frontend=noninteractive .*install' "$work/user.log" &&
   grep -q 'frontend= ' "$work/user.log"; then
  fail sudo "an apt-get call without the frontend: $(cat "$work/user.log")"
fi

# Neither root nor sudo: the packages named, exit status 1, apt-get never started.
make_bin nosudo 1000 no
run nosudo
status=$?
[ $status -eq 1 ] || fail nosudo "exit status $status, not 1"
grep -q 'libsdl2-dev' "$work/nosudo.out" || fail nosudo "packages not named: $(cat "$work/nosudo.out")"
[ ! -e "$work/nosudo.log" ] || fail nosudo "apt-get was started"

# No package of the console's or the keyboard's configuration is ever asked for.
if grep -Eq 'console-setup|keyboard-configuration' "$work"/*.log; then
  fail console "a console package is installed: $(cat "$work"/*.log)"
fi

finish deps.sh
