#!/usr/bin/env bash
# scripts/deps.sh against stand-ins for id, dpkg-query, sudo, apt-config and apt-get: every
# package missing, the user root, a user with sudo, a user whom sudo would ask for a
# password, a user without sudo, and another package manager holding apt's lock. The
# stand-ins write down how apt-get was called and with which DEBIAN_FRONTEND.
# Usage: deps_test.sh SOURCE-FOLDER
set -uo pipefail
deps="$1/scripts/deps.sh"
source "$(dirname "$0")/checks.sh"

# A folder of programs: the tools that deps.sh needs and the stand-ins. SUDO is none (no
# sudo), works (sudo without a password) or asks (a user sudo asks for a password, who
# cannot give one here). apt-config names dpkg's and apt's folders below the scratch folder.
make_bin() {
  local bin="$work/$1" uid="$2" sudo="$3"
  mkdir -p "$bin" "$work/$1-state/dpkg" "$work/$1-state/lists"
  touch "$work/$1-state/lists/lock"
  for tool in bash env grep stat dirname sleep flock true sed sort; do ln -s "$(type -P "$tool")" "$bin/$tool"; done
  printf '#!/bin/sh\necho %s\n' "$uid" >"$bin/id"
  printf '#!/bin/sh\nexit 1\n' >"$bin/dpkg-query"
  printf '#!/bin/sh\n[ "$1" = --print-architecture ] && echo amd64\n%s >>"%s"\n' \
    '[ "$1" = --add-architecture ] && echo "dpkg $*"' "$work/$1.log" >"$bin/dpkg"
  printf '#!/bin/sh\necho "status=%s lists=%s"\n' "'$work/$1-state/dpkg/status'" \
    "'$work/$1-state/lists/'" >"$bin/apt-config"
  printf '#!/bin/sh\nflock -n "%s" true && lock=free || lock=held\n%s >>"%s"\n' \
    "$work/$1-state/lists/lock" 'echo "frontend=$DEBIAN_FRONTEND lock=$lock $*"' "$work/$1.log" \
    >"$bin/apt-get"
  case $sudo in
    # sudo resets the environment, as the real one does.
    works) printf '#!/bin/sh\necho "sudo $*" >>"%s"\n[ "$1" = -n ] && shift\n%s\n' \
             "$work/$1.log" 'exec env -u DEBIAN_FRONTEND "$@"' >"$bin/sudo" ;;
    asks) printf '#!/bin/sh\necho "sudo $*" >>"%s"\n[ "$1" = -n ] && exit 1\n%s\n' \
            "$work/$1.log" 'echo "[sudo] password for user:" >/dev/tty; exit 1' >"$bin/sudo" ;;
  esac
  chmod +x "$bin"/*
}

run() {
  local bin=$1; shift
  PATH="$work/$bin" DEBIAN_FRONTEND= bash "$deps" "$@" </dev/null >"$work/$bin.out" 2>&1
}

# Root: apt-get straight, never asking, waiting for a held lock, without the recommended
# packages; the package tool and the packages named on the command line as well, and the
# architecture of a package of another processor added before apt-get update.
make_bin root 0 none
run root lintian libpng-dev:arm64 zlib1g-dev:arm64
status=$?
[ $status -eq 0 ] || fail root "exit status $status"
grep -q 'frontend=noninteractive .*install .*--no-install-recommends .*libsdl2-dev.* file lintian' \
  "$work/root.log" || fail root "apt-get install not as expected: $(cat "$work/root.log")"
[ "$(grep -c 'DPkg::Lock::Timeout=[1-9]' "$work/root.log")" -eq 2 ] ||
  fail root "apt-get does not wait for the lock: $(cat "$work/root.log")"
[ "$(grep -m1 -e '^dpkg' -e update "$work/root.log")" = "dpkg --add-architecture arm64" ] ||
  fail root "arm64 not added once before apt-get update: $(cat "$work/root.log")"
[ "$(grep -c '^dpkg' "$work/root.log")" -le 1 ] || fail root "arm64 added more than once"

# Through sudo, which is tried first without a password: the frontend must survive sudo's
# reset of the environment.
make_bin user 1000 works
run user
status=$?
[ $status -eq 0 ] || fail sudo "exit status $status"
grep -qx 'sudo -n true' "$work/user.log" || fail sudo "sudo not tried first: $(cat "$work/user.log")"
grep -q 'frontend=noninteractive .*install .*--no-install-recommends' "$work/user.log" ||
  fail sudo "apt-get install not as expected: $(cat "$work/user.log")"
if grep -q 'frontend=noninteractive .*install' "$work/user.log" &&
   grep -q 'frontend= ' "$work/user.log"; then
  fail sudo "an apt-get call without the frontend: $(cat "$work/user.log")"
fi
if grep '^sudo ' "$work/user.log" | grep -qv '^sudo -n '; then
  fail sudo "sudo called so that it may ask for a password: $(cat "$work/user.log")"
fi

# Neither root nor sudo, or a sudo that would ask for a password: the packages named, exit
# status 1, apt-get never started, no question.
make_bin nosudo 1000 none
make_bin asks 1000 asks
for case in nosudo asks; do
  run $case
  status=$?
  [ $status -eq 1 ] || fail $case "exit status $status, not 1"
  grep -q 'apt-get install --no-install-recommends .*libsdl2-dev.* file' "$work/$case.out" ||
    fail $case "packages not named: $(cat "$work/$case.out")"
  ! grep -q 'password' "$work/$case.out" || fail $case "asked for a password"
  ! grep -q frontend "$work/$case.log" 2>/dev/null || fail $case "apt-get was started"
done

# Another package manager holds the lock of apt's lists: deps.sh says so and waits for it
# before apt-get update, which would fail at once.
make_bin locked 0 none
flock "$work/locked-state/lists/lock" sleep 2 &
holder=$!
sleep 0.5
run locked
status=$?
[ $status -eq 0 ] || fail lock "exit status $status"
grep -q 'holds apt.s lock; waiting' "$work/locked.out" || fail lock "no word of the wait: $(cat "$work/locked.out")"
grep -q 'lock=held' "$work/locked.log" && fail lock "apt-get started while the lock was held"
wait $holder
run locked
grep -q waiting "$work/locked.out" && fail lock "a wait without a lock held"

# No package of the console's or the keyboard's configuration is ever asked for.
if grep -Eq 'console-setup|keyboard-configuration' "$work"/*.log; then
  fail console "a console package is installed: $(cat "$work"/*.log)"
fi

finish deps.sh
