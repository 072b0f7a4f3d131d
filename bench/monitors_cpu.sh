#!/usr/bin/env bash
# What the clock on every monitor costs: the full-screen clock on an X server with two monitors
# of 1920 x 1080 (Xorg with the dummy driver, Mesa's software GL), with the Monitors switch off (the
# clock on the primary monitor, a black cover on the other) and on (a clock on each), with two
# drums and with three, taking turns ROUNDS times so that a change of the machine's load falls on
# each. Prints for each the medians of the saver's CPU time (user + system, all its threads) and
# of the X server's, in % of one core, and of the saver's wake-ups a second (the voluntary
# context switches of all its threads). Not a test: the figures depend on the machine.
# Xorg with the dummy driver usually needs root.
# Usage: bench/monitors_cpu.sh [PROGRAM]   (default build/default/Tumbra.scr)
# Environment: WARMUP (seconds, default 5), DURATION (seconds, default 20), ROUNDS (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/window_titles.sh
. tests/x11/dummy_xorg.sh

program=$(realpath "${1:-build/default/Tumbra.scr}")
[ -x "$program" ] || { echo "No program at $program: build it first." >&2; exit 1; }
if ! command -v Xorg >/dev/null || [ ! -e /usr/lib/xorg/modules/drivers/dummy_drv.so ]; then
  echo "Xorg and its dummy driver are needed (scripts/install-deps.sh)." >&2
  exit 1
fi
warmup=${WARMUP:-5}
duration=${DURATION:-20}
rounds=${ROUNDS:-3}

work=$(mktemp -d /tmp/tumbra-bench.XXXXXX)
mkdir -p "$work/config/tumbra"
mkdir -m 0700 "$work/runtime"
xorg_pid=""
pid=""
cleanup() {
  for p in $pid $xorg_pid; do
    kill -TERM "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

dummy_xorg_conf 3840 1080 >"$work/xorg.conf"
# The server picks a free display number itself and writes it to the file once it listens.
exec {display_fd}>"$work/display"
Xorg -displayfd "$display_fd" -config "$work/xorg.conf" -logfile "$work/xorg.log" -noreset \
  -nolisten tcp -novtswitch -sharevts >"$work/xorg.out" 2>&1 &
xorg_pid=$!
exec {display_fd}>&-
for _ in $(seq 1 200); do
  [ -n "$(head -n 1 "$work/display")" ] && break
  kill -0 "$xorg_pid" 2>/dev/null || break
  sleep 0.05
done
[ -n "$(head -n 1 "$work/display")" ] || { echo "Xorg did not start: $(tail -n 5 "$work/xorg.out")" >&2; exit 1; }
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY LIBGL_ALWAYS_SOFTWARE=1 XDG_RUNTIME_DIR="$work/runtime"
xrandr --newmode 1920x1080_60 173.00 1920 2048 2248 2576 1080 1083 1088 1120 -HSync +Vsync
for output in DUMMY0 DUMMY1; do xrandr --addmode "$output" 1920x1080_60; done
xrandr --output DUMMY0 --mode 1920x1080_60 --primary --pos 0x0 \
  --output DUMMY1 --mode 1920x1080_60 --pos 1920x0
[ "$(xrandr --listmonitors | head -1)" = "Monitors: 2" ] ||
  { echo "RandR lists no two monitors: $(xrandr --listmonitors)" >&2; exit 1; }

# user + system time of a process, in clock ticks
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
# The voluntary context switches of all the process's threads.
wakeups() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches:/ { n += $2 } END { print n + 0 }'; }

# measure SECONDS_FLAG MONITORS: one run; appends "saver% xserver% wakeups" to the subject's file.
measure() {
  # Default colours and font; the 24-hour flag off, seconds as given.
  printf '%b' "\\x00\\x0$1" >"$work/Tumbra.ini"
  printf '\x0f\x0f\x0f\x00\x1e\x1e\x1e\x00\xff\xff\xff\x00\x00\x00\x00\x00\x00\x00\x00\x00' \
    >>"$work/Tumbra.ini"
  printf '[Control Panel/Desktop]\nTumbra.ini=%s\n[Software/Tumbra]\nMonitors=%s\n' \
    "$work/Tumbra.ini" "$2" >"$work/config/tumbra/registry.ini"
  XDG_CONFIG_HOME="$work/config" "$program" /s >"$work/out" 2>&1 &
  pid=$!
  for _ in $(seq 1 200); do
    xdotool search --onlyvisible --name "^$SAVER_TITLE\$" >/dev/null 2>&1 && break
    sleep 0.05
  done
  sleep "$warmup"
  kill -0 "$pid" 2>/dev/null || { echo "The saver ended early: $(cat "$work/out")" >&2; exit 1; }
  local t0 t1 c0 c1 x0 x1 w0 w1 clocks
  clocks=$({ xdotool search --onlyvisible --name "^$MONITOR_CLOCK_TITLE\$" 2>/dev/null || true; } | wc -l)
  [ "$clocks" -eq "$2" ] || { echo "Monitors=$2 shows $clocks clocks beside the saver's" >&2; exit 1; }
  t0=$(date +%s.%N)
  w0=$(wakeups "$pid")
  c0=$(cpu_ticks "$pid")
  x0=$(cpu_ticks "$xorg_pid")
  sleep "$duration"
  c1=$(cpu_ticks "$pid")
  x1=$(cpu_ticks "$xorg_pid")
  w1=$(wakeups "$pid")
  t1=$(date +%s.%N)
  kill -TERM "$pid"
  wait "$pid" || { echo "The saver did not end with 0: $(cat "$work/out")" >&2; exit 1; }
  pid=""
  awk -v c="$((c1 - c0))" -v x="$((x1 - x0))" -v k="$((w1 - w0))" -v hz="$hz" -v t0="$t0" \
    -v t1="$t1" 'BEGIN { d = t1 - t0; printf "%.2f %.2f %.1f\n", 100 * c / hz / d, 100 * x / hz / d, k / d }' \
    >>"$work/drums-$(($1 + 2))-monitors-$2"
}

echo "Xorg dummy, two monitors of 1920x1080, $rounds rounds of ${duration} s after a ${warmup} s warm-up"
for round in $(seq 1 "$rounds"); do
  for seconds in 0 1; do
    for monitors in 0 1; do
      measure "$seconds" "$monitors"
    done
  done
  echo "round $round done (load $(cut -d' ' -f1-3 /proc/loadavg))"
done
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf '%-26s %10s %12s %12s\n' "subject" "saver CPU%" "X server %" "wake-ups/s"
for drums in 2 3; do
  for monitors in 0 1; do
    f="$work/drums-$drums-monitors-$monitors"
    printf '%-26s %10s %12s %12s\n' "$drums drums, Monitors=$monitors" \
      "$(cut -d' ' -f1 "$f" | median)" "$(cut -d' ' -f2 "$f" | median)" "$(cut -d' ' -f3 "$f" | median)"
  done
done
