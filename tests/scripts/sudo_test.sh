#!/usr/bin/env bash
# scripts/test.sh and scripts/run.sh, copied into a folder whose path has a space and
# Cyrillic letters, against stand-ins for id, sudo, dpkg-query, cmake, emcmake, ctest and the
# built bokal: through sudo the packages are looked for first as root and the build runs as the
# user who called sudo; as that user or as root alone, everything runs as them.
# Usage: sudo_test.sh SOURCE-FOLDER
set -uo pipefail
source_folder=$1
source "$(dirname "$0")/checks.sh"

tree="$work/мой bokal/src"
mkdir -p "$tree/scripts" "$tree/build/src" "$work/bin"
cp "$source_folder"/scripts/{deps,prepare,run,test,web}.sh "$tree/scripts/"
log=$work/log
for tool in bash env grep dirname realpath basename nproc cat; do
  ln -s "$(type -P "$tool")" "$work/bin/$tool"
done
# The user is root unless FAKE_UID says otherwise; the real sudo, asked by root to run a
# command as another user, sets SUDO_USER to root.
printf '#!/bin/sh\n[ "$1" = -un ] && { [ "${FAKE_UID:-0}" = 0 ] && echo root || echo user; exit; }\n%s\n' \
  'echo "${FAKE_UID:-0}"' >"$work/bin/id"
printf '#!/bin/sh\necho "sudo $*" >>"%s"\n[ "$1" = -u ] || exit 1\nshift 2; [ "$1" = -- ] && shift\n%s\n' \
  "$log" 'exec env FAKE_UID=1000 SUDO_USER=root "$@"' >"$work/bin/sudo"
# Every package is there: deps.sh only looks.
printf '#!/bin/sh\necho "uid=$(id -u) dpkg-query" >>"%s"\necho "install ok installed"\n' "$log" \
  >"$work/bin/dpkg-query"
for program in cmake emcmake ctest "$tree/build/src/bokal"; do
  [ "${program#/}" = "$program" ] && program=$work/bin/$program
  printf '#!/bin/sh\necho "uid=$(id -u) $(basename "$0") $*" >>"%s"\n' "$log" >"$program"
done
chmod +x "$work"/bin/* "$tree/build/src/bokal"

# run SCRIPT UID SUDO_USER ARGUMENT...: the script as the user UID, SUDO_USER set or not.
run() {
  local script=$1 uid=$2 sudo_user=$3
  shift 3
  rm -f "$log"
  (cd "$work" && PATH="$work/bin" FAKE_UID=$uid SUDO_USER=$sudo_user SUDO_UID=${sudo_user:+1000} \
    bash "$tree/scripts/$script" "$@" </dev/null >"$work/out" 2>&1)
}

# calls WHAT: the user ids that WHAT ran as, one line each.
calls() { grep " $1\( \|$\)" "$log" | sed 's/^uid=\([0-9]*\) .*/\1/' | sort -u | tr '\n' ' '; }

for script in test.sh run.sh; do
  # Through sudo: the packages as root, the build (and the desktop) as the user.
  run $script 0 user s
  status=$?
  [ $status -eq 0 ] || fail "sudo $script: status $status: $(cat "$work/out")"
  grep -m1 ' dpkg-query' "$log" | grep -q '^uid=0 ' || fail "sudo $script: packages not looked for as root"
  grep -q '^sudo -u user -- ' "$log" || fail "sudo $script: not handed to the user: $(cat "$log")"
  [ "$(calls cmake)" = "1000 " ] || fail "sudo $script: cmake as $(calls cmake), not as the user"
  [ $script = run.sh ] && { grep -q '^uid=1000 bokal s$' "$log" || fail "sudo run.sh: bokal: $(cat "$log")"; }
  [ $script = test.sh ] && { [ "$(calls ctest)" = "1000 " ] || fail "sudo test.sh: ctest as $(calls ctest)"; }

  # The user alone, and root alone (as CI): all as them, sudo never called.
  for uid in 1000 0; do
    run $script $uid ''
    status=$?
    [ $status -eq 0 ] || fail "$script as $uid: status $status: $(cat "$work/out")"
    [ "$(calls cmake)" = "$uid " ] || fail "$script as $uid: cmake as $(calls cmake)"
    ! grep -q '^sudo' "$log" || fail "$script as $uid: sudo called: $(cat "$log")"
  done
done

# The build folder of test.sh is its argument, in the tree.
run test.sh 1000 '' other-build
grep -q "cmake -S . -B other-build" "$log" || fail "test.sh other-build: $(cat "$log")"

finish "run.sh and test.sh"
