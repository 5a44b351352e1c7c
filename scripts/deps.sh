#!/usr/bin/env bash
# Installs the Debian packages that building and testing bokal need, and those named as
# arguments, if any is missing. Usage: scripts/deps.sh [PACKAGE...]
# apt never asks a question: neither as root nor through sudo (which drops the environment),
# with or without a terminal. Not root and no sudo: names the packages and exits with 1.
set -euo pipefail
packages=(build-essential cmake pkg-config googletest libgtest-dev libgmock-dev
          libbenchmark-dev libsdl2-dev libpng-dev zlib1g-dev clang libclang-rt-14-dev "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "scripts/deps.sh: these packages are missing: ${missing[*]}" >&2
    echo "Install them as root:" >&2
    echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi
apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -y
     -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold)
echo "Installing: ${missing[*]}"
"${apt[@]}" update -qq
"${apt[@]}" install --no-install-recommends "${missing[@]}"
