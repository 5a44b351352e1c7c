#!/usr/bin/env bash
# Installs the Debian packages that building, testing and packaging bokal need, and those
# named as arguments, if any is missing. Usage: scripts/deps.sh [PACKAGE...]
# apt never asks a question: neither as root nor through sudo (which drops the environment),
# with or without a terminal; a package manager that holds apt's lock (unattended-upgrades on
# a first boot) is waited for. Neither root nor a sudo that works without a password: names
# the packages and exits with 1.
set -euo pipefail

# What the README's commands need, a group a line.
packages=(
  build-essential cmake pkg-config                      # the build
  libsdl2-dev libpng-dev zlib1g-dev                     # the libraries the programs link
  googletest libgtest-dev libgmock-dev libbenchmark-dev # the tests and the benchmarks
  clang libclang-rt-14-dev                              # the fuzz targets
  file                                                  # cpack -G DEB
  "$@"
)
# How long apt waits for another package manager to let go of its lock.
lock_wait_seconds=900

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  # sudo -n never asks for a password: it works at once or not at all.
  if ! command -v sudo >/dev/null || ! sudo -n true 2>/dev/null; then
    echo "scripts/deps.sh: these packages are missing: ${missing[*]}" >&2
    echo "Install them as root (through sudo, say), then run this again:" >&2
    echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo -n)
fi

# Whether a process holds the lock of dpkg's folder or of apt's lists (apt-config names
# them): /proc/locks lists every lock by device and inode.
lock_held() {
  local status='' lists='' lock id
  eval "$(apt-config shell status Dir::State::status/f lists Dir::State::lists/d)"
  for lock in "$(dirname "$status")/lock-frontend" "${lists%/}/lock"; do
    id=$(stat -c '%Hd %Ld %i' "$lock" 2>/dev/null) || continue
    # shellcheck disable=SC2086
    grep -q " $(printf '%02x:%02x:%d' $id) " /proc/locks && return 0
  done
  return 1
}

apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -y
     -o DPkg::Lock::Timeout="$lock_wait_seconds"
     -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold)
echo "Installing: ${missing[*]}"
# A package of another processor (NAME:ARCH, for a cross-build) needs its architecture
# known to dpkg before apt-get update fetches its lists.
for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/^[^:]*://p' | sort -u); do
  if [ "$arch" != "$(dpkg --print-architecture)" ] &&
    ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    "${as_root[@]}" dpkg --add-architecture "$arch"
  fi
done
# apt-get install waits for the lock itself; apt-get update fails at once, so it waits here.
if lock_held; then
  echo "Another package manager holds apt's lock; waiting for it, at most" \
    "$((lock_wait_seconds / 60)) minutes."
  for ((waited = 0; waited < lock_wait_seconds; waited += 5)); do
    lock_held || break
    sleep 5
  done
fi
"${apt[@]}" update -qq
"${apt[@]}" install --no-install-recommends "${missing[@]}"
