#!/usr/bin/env bash
# CPU of the full-screen clock as a Wayland client: starts a headless sway (pixman renderer, one
# 1920 x 1080 output) as an unprivileged user, runs "Tumbra.scr /s" in it with two drums and then
# with seconds, and measures each for a while after a warm-up. Prints the CPU time (user +
# system) of the saver and of sway as percentages of one core, and the saver's wake-ups (the
# voluntary context switches of all its threads, a second). There every frame of a turn is a
# whole frame: Debian 12's Wayland EGL offers no swap with damage. Not a test: the figures depend
# on the machine.
# Usage: bench/wayland_cpu.sh [PROGRAM]   (default build/default/Tumbra.scr)
# Environment: WARMUP (seconds, default 5), DURATION (seconds, default 20).
set -euo pipefail
cd "$(dirname "$0")/.."

program=$(realpath "${1:-build/default/Tumbra.scr}")
[ -x "$program" ] || { echo "No program at $program: build it first." >&2; exit 1; }
warmup=${WARMUP:-5}
duration=${DURATION:-20}

work=$(mktemp -d /tmp/tumbra-bench.XXXXXX)
chmod 0755 "$work"
mkdir -m 0700 "$work/runtime"
mkdir -p "$work/config/tumbra"
cp "$program" "$work/Tumbra.scr"
printf 'output HEADLESS-1 resolution 1920x1080\n' >"$work/sway.config"
# sway refuses to run as root: it and the saver then run as nobody.
run=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody "$work/runtime" "$work/config"
  run=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
session=(env -i HOME="$work" XDG_RUNTIME_DIR="$work/runtime" PATH=/usr/bin:/bin
  XDG_CONFIG_HOME="$work/config")

sway_pid=""
pid=""
cleanup() {
  for p in $pid $sway_pid; do
    kill -TERM "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

"${run[@]}" "${session[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
sway_pid=$!
socket=""
for _ in $(seq 1 200); do
  socket=$(find "$work/runtime" -maxdepth 1 -type s -name 'wayland-*' | head -1)
  [ -n "$socket" ] && break
  sleep 0.05
done
[ -n "$socket" ] || { echo "sway did not start: $(cat "$work/sway.log")" >&2; exit 1; }
session+=(WAYLAND_DISPLAY="$(basename "$socket")")

# user + system time of a process, in clock ticks
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
# The voluntary context switches of all the process's threads.
wakeups() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches:/ { n += $2 } END { print n + 0 }'; }

# measure WHAT SECONDS_FLAG
measure() {
  # Default colours and font; the 24-hour flag off, seconds as given.
  printf '%b' "\\x00\\x0$2" >"$work/config/Tumbra.ini"
  printf '\x0f\x0f\x0f\x00\x1e\x1e\x1e\x00\xff\xff\xff\x00\x00\x00\x00\x00\x00\x00\x00\x00' \
    >>"$work/config/Tumbra.ini"
  printf '[Control Panel/Desktop]\nTumbra.ini=%s\n' "$work/config/Tumbra.ini" \
    >"$work/config/tumbra/registry.ini"
  "${run[@]}" "${session[@]}" "$work/Tumbra.scr" /s >"$work/out" 2>&1 &
  pid=$!
  sleep "$warmup"
  kill -0 "$pid" 2>/dev/null || { echo "The saver ended early: $(cat "$work/out")" >&2; exit 1; }
  local t0 t1 c0 c1 s0 s1 w0 w1
  t0=$(date +%s.%N)
  w0=$(wakeups "$pid")
  c0=$(cpu_ticks "$pid")
  s0=$(cpu_ticks "$sway_pid")
  sleep "$duration"
  c1=$(cpu_ticks "$pid")
  s1=$(cpu_ticks "$sway_pid")
  w1=$(wakeups "$pid")
  t1=$(date +%s.%N)
  kill -TERM "$pid"
  local rc=0
  wait "$pid" || rc=$?
  pid=""
  awk -v w="$1" -v c="$((c1 - c0))" -v s="$((s1 - s0))" -v hz="$hz" -v t0="$t0" -v t1="$t1" \
    -v rc="$rc" -v k="$((w1 - w0))" 'BEGIN {
    printf "%s: saver %.1f %%, sway %.1f %% of one core, saver %.1f wake-ups a second (%.1f s measured); exit code %s\n",
      w, 100 * c / hz / (t1 - t0), 100 * s / hz / (t1 - t0), k / (t1 - t0), t1 - t0, rc
  }'
}

echo "headless sway, pixman, 1920x1080, after a ${warmup} s warm-up"
measure "two drums" 0
measure "with seconds" 1
