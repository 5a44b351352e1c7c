# Sourced by run.sh and test.sh in the source folder, with $script the caller's full path and
# $build its build folder: installs what is missing (as root or through sudo), then goes on
# as the user who called sudo, so that the build is theirs and a later run as that user
# works. A build folder that the user cannot write is named, with what to do.
bash scripts/deps.sh
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  echo "The packages are in; building as $SUDO_USER, who called sudo."
  # sudo keeps DISPLAY and XAUTHORITY; the user's runtime folder (sound, Wayland) it drops.
  runtime=()
  if [ -n "${SUDO_UID:-}" ] && [ -d "/run/user/$SUDO_UID" ]; then
    runtime=(XDG_RUNTIME_DIR="/run/user/$SUDO_UID")
  fi
  exec sudo -u "$SUDO_USER" -- env "${runtime[@]}" bash "$script" "$@"
fi
if [ -e "$build" ] && [ ! -w "$build" ]; then
  echo "$(basename "$script"): $(id -un) cannot write $(realpath "$build")," \
    "made by another user (root, through sudo, before?). Remove it, then run this again:" >&2
  echo "  sudo rm -rf '$(realpath "$build")'" >&2
  exit 1
fi
