#!/usr/bin/env bash
# CPU and memory of the running full-screen clock: starts "Tumbra.scr /s" on its own Xvfb at
# 1920 x 1080 (Mesa's software GL), lets it warm up, then measures it for a while.
# Prints the saver's whole-process CPU time (user + system) as a percentage of one core, and
# its peak resident memory (VmHWM). Not a test: the figures depend on the machine.
# Usage: bench/saver_cpu.sh [PROGRAM]   (default build/default/Tumbra.scr)
# Environment: WARMUP (seconds, default 5), DURATION (seconds, default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/window_titles.sh

program=$(realpath "${1:-build/default/Tumbra.scr}")
[ -x "$program" ] || { echo "No program at $program: build it first." >&2; exit 1; }

if [ -z "${TUMBRA_BENCH_INNER:-}" ]; then
  TUMBRA_BENCH_INNER=1 exec bash scripts/xvfb.sh bash "$0" "$program"
fi

warmup=${WARMUP:-5}
duration=${DURATION:-20}
work=$(mktemp -d /tmp/tumbra-bench.XXXXXX)
XDG_CONFIG_HOME="$work" "$program" /s >"$work/out" 2>&1 &
pid=$!
cleanup() {
  if kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# user + system time of the process, in clock ticks
cpu_ticks() {
  awk '{ print $14 + $15 }' "/proc/$pid/stat"
}

for _ in $(seq 1 200); do
  xdotool search --onlyvisible --name "^$SAVER_TITLE\$" >/dev/null 2>&1 && break
  sleep 0.05
done
sleep "$warmup"
kill -0 "$pid" 2>/dev/null || { echo "The saver ended early: $(cat "$work/out")" >&2; exit 1; }

hz=$(getconf CLK_TCK)
t0=$(date +%s.%N)
c0=$(cpu_ticks)
sleep "$duration"
c1=$(cpu_ticks)
t1=$(date +%s.%N)
hwm=$(awk '/^VmHWM:/ { print $2, $3 }' "/proc/$pid/status")
screen=$(xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')

kill -TERM "$pid"
rc=0
wait "$pid" || rc=$?

awk -v c="$((c1 - c0))" -v hz="$hz" -v t0="$t0" -v t1="$t1" -v hwm="$hwm" -v s="$screen" 'BEGIN {
  printf "screen %s, measured %.1f s after a %s s warm-up\n", s, t1 - t0, '"$warmup"'
  printf "CPU (user + system): %.1f %% of one core\n", 100 * c / hz / (t1 - t0)
  printf "peak memory (VmHWM): %s\n", hwm
}'
echo "exit code after SIGTERM: $rc"
