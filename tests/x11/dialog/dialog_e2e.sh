#!/usr/bin/env bash
# The built program started with no argument, as a user would: a real click on "Show seconds"
# and Enter store a settings file whose seconds flag (its second byte) is 1.
# Usage: dialog_e2e.sh PATH/TO/Tumbra.scr   (needs an X server: run it through scripts/xvfb.sh)
set -euo pipefail

program=$1
if [ -z "${DISPLAY:-}" ]; then
  echo "Skipped: needs an X server (run it through scripts/xvfb.sh)" >&2
  exit 77
fi

# The sanitizer build preloads a helper into the program (see tests/x11/preview/KeepModules.cpp).
if [ -n "${TUMBRA_PRELOAD:-}" ]; then
  export LD_PRELOAD="$TUMBRA_PRELOAD${LD_PRELOAD:+:$LD_PRELOAD}"
  export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}verify_asan_link_order=0"
fi
work=$(mktemp -d /tmp/tumbra-dialog-e2e.XXXXXX)
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/program.log" ] && cat "$work/program.log" >&2
  exit 1
}

# The user's key store names a settings file in a folder of the test's own, holding the defaults.
printf '\x00\x00\x0f\x0f\x0f\x00\x1e\x1e\x1e\x00\xff\xff\xff\x00\x00\x00\x00\x00\x00\x00\x00\x00' \
  >"$work/Tumbra.ini"
mkdir -p "$work/config/tumbra"
printf '[Control Panel/Desktop]\nTumbra.ini=%s\n' "$work/Tumbra.ini" >"$work/config/tumbra/registry.ini"
export XDG_CONFIG_HOME="$work/config"

# Started with no argument, as a user would.
"$program" >"$work/program.log" 2>&1 &
pid=$!

window=$(timeout 60 xdotool search --sync --onlyvisible --name '^About Tumbra XE$' | head -n 1) ||
  fail "the dialog did not appear"
eval "$(xdotool getwindowgeometry --shell "$window")"

# "Show seconds" lies in Panel2 (8, 247) at (169, 15); click inside its box and text.
xdotool mousemove --sync $((X + 8 + 169 + 30)) $((Y + 247 + 15 + 8)) click 1
xdotool windowfocus --sync "$window"
xdotool key Return

for _ in $(seq 1 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  fail "the dialog did not close on Enter"
fi
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "exit code $status"

seconds=$(od -An -tu1 -j1 -N1 "$work/Tumbra.ini" | tr -d ' ')
[ "$seconds" = "1" ] || fail "the stored seconds flag is '$seconds', not 1"
first=$(od -An -tu1 -j0 -N1 "$work/Tumbra.ini" | tr -d ' ')
[ "$first" = "0" ] || fail "the 24-hour flag changed to '$first'"
echo "PASS"
