#!/usr/bin/env bash
# Runs a command with a private X server: Xvfb at 1920 x 1080 with Mesa's software GL.
# Usage: scripts/xvfb.sh COMMAND [ARG...]
set -euo pipefail

display_number=${TUMBRA_XVFB_DISPLAY:-}
if [ -z "$display_number" ]; then
  for n in $(seq 90 150); do
    if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then
      display_number=$n
      break
    fi
  done
fi

runtime_dir=$(mktemp -d /tmp/tumbra-runtime.XXXXXX)
chmod 0700 "$runtime_dir"

# -noreset: without it the server resets whenever its last client leaves, between two xdotool
# calls.
Xvfb ":${display_number}" -screen 0 1920x1080x24 -noreset -nolisten tcp +extension GLX \
  >"$runtime_dir/xvfb.log" 2>&1 &
xvfb_pid=$!
cleanup() {
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$runtime_dir"
}
trap cleanup EXIT

export DISPLAY=":${display_number}"
export XDG_RUNTIME_DIR="$runtime_dir"
export LIBGL_ALWAYS_SOFTWARE=1
for _ in $(seq 1 100); do
  if xdpyinfo >/dev/null 2>&1; then
    break
  fi
  sleep 0.1
done
if ! xdpyinfo >/dev/null 2>&1; then
  echo "Xvfb did not start:" >&2
  cat "$runtime_dir/xvfb.log" >&2
  exit 1
fi

"$@"
