#!/usr/bin/env bash
# Runs a command with a private X server: Xvfb at 1920 x 1080 with Mesa's software GL.
# Usage: scripts/xvfb.sh COMMAND [ARG...]
# Environment: TUMBRA_XVFB_SCREEN another screen (e.g. 1280x1024x16 for 16-bit colour);
# TUMBRA_XVFB_ARGS further server options (e.g. "-extension Composite").
set -euo pipefail

runtime_dir=$(mktemp -d /tmp/tumbra-runtime.XXXXXX)
chmod 0700 "$runtime_dir"

# -noreset: without it the server resets whenever its last client leaves, between two xdotool
# calls. Without a number given, the server picks a free one itself and writes it to a file
# (two scripts started together would otherwise pick the same one).
read -r -a extra_args <<<"${TUMBRA_XVFB_ARGS:-}"
xvfb_args=(-screen 0 "${TUMBRA_XVFB_SCREEN:-1920x1080x24}" -noreset -nolisten tcp +extension GLX
  "${extra_args[@]}")
display_number=${TUMBRA_XVFB_DISPLAY:-}
if [ -n "$display_number" ]; then
  Xvfb ":${display_number}" "${xvfb_args[@]}" >"$runtime_dir/xvfb.log" 2>&1 &
else
  exec {display_fd}>"$runtime_dir/display"
  Xvfb -displayfd "$display_fd" "${xvfb_args[@]}" >"$runtime_dir/xvfb.log" 2>&1 &
  exec {display_fd}>&-
fi
xvfb_pid=$!
cleanup() {
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$runtime_dir"
}
trap cleanup EXIT

if [ -z "$display_number" ]; then
  for _ in $(seq 1 100); do
    display_number=$(head -n 1 "$runtime_dir/display" 2>/dev/null || true)
    [ -n "$display_number" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$display_number" ]; then
    echo "Xvfb did not start:" >&2
    cat "$runtime_dir/xvfb.log" >&2
    exit 1
  fi
fi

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
