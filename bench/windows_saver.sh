#!/usr/bin/env bash
# The Windows program under Wine beside the Linux one, on one private Xvfb at 1920 x 1080
# (Mesa's software GL for both):
#   linux-2, linux-3       build/default/Tumbra.scr /s with two and three drums
#   windows-2, windows-3   build/windows/Tumbra.scr /s under Wine with two and three drums
#   windows-2-every, windows-3-every   the same with the clock on every monitor (Monitors = 1)
# Each runs alone, WARMUP seconds untimed and then DURATION seconds measured; they take turns,
# ROUNDS times over, so that a change in the machine's load falls on all of them. CPU is the
# program's user + system time in % of one core (for Windows, the Wine process and the Wine
# server together), X CPU the X server's over the same time, wake-ups the voluntary context
# switches of all their threads a second (/proc/PID/task/*/status: what powertop counts; for
# Windows the Wine process's and the Wine server's). Then each one's start-up, exec to
# the first frame showing the clock as tumbra_frame_probe sees it through the X server, STARTS
# times each, taking turns. The table gives medians. Informative only: Wine is not Windows.
#
# With MONITORS=2 the server has a second screen of 2560 x 1440, which Wine lists as a second
# monitor (Xinerama's screens, without RandR). Xvfb puts both at 0, 0: the first covers the
# second but for its right and bottom strips.
#
# Usage: bench/windows_saver.sh   (needs the default and windows presets built)
# Environment: WARMUP (5), DURATION (20), ROUNDS (3), STARTS (5; 0 leaves start-up out),
#              SUBJECTS (default "linux-2 linux-3 windows-2 windows-3"), MONITORS (1 or 2).
set -euo pipefail
cd "$(dirname "$0")/.."

linux=$(realpath build/default)
windows=$(realpath build/windows)
for f in "$linux/Tumbra.scr" "$linux/tumbra-make-settings" "$linux/tumbra_frame_probe" \
  "$windows/Tumbra.scr"; do
  [ -f "$f" ] || { echo "No $f: build the default and windows presets first." >&2; exit 1; }
done

if [ -z "${TUMBRA_BENCH_INNER:-}" ]; then
  if [ "${MONITORS:-1}" = 2 ]; then
    export TUMBRA_XVFB_ARGS="+xinerama -extension RANDR -screen 1 2560x1440x24"
  fi
  TUMBRA_BENCH_INNER=1 exec bash scripts/xvfb.sh bash "$0"
fi

warmup=${WARMUP:-5}
duration=${DURATION:-20}
rounds=${ROUNDS:-3}
starts=${STARTS:-5}
read -r -a subjects <<<"${SUBJECTS:-linux-2 linux-3 windows-2 windows-3}"

work=$(mktemp -d /tmp/tumbra-windows-bench.XXXXXX)
export WINEPREFIX="$work/wine-prefix" WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# One Wine server for the whole run, warmed up, without the wait for a window manager.
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
# This prefix's server: the one working in the folder named after the prefix's device and inode.
server_dir=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
wineserver_pid=""
for p in $(pgrep wineserver); do
  [[ $(readlink "/proc/$p/cwd" 2>/dev/null) == */"$server_dir" ]] && wineserver_pid=$p
done
[ -n "$wineserver_pid" ] || { echo "No Wine server for $WINEPREFIX" >&2; exit 1; }

# Settings with the seconds flag given: for Linux a configuration folder whose key store names
# the file, for Windows a folder with the program and the file beside it.
make_settings() { # NAME SECONDS_FLAG
  local dir="$work/$1"
  mkdir -p "$dir/tumbra"
  "$linux/tumbra-make-settings" "$dir/tumbra/Tumbra.ini"
  printf '%b' "\\x$2" | dd of="$dir/tumbra/Tumbra.ini" bs=1 seek=1 conv=notrunc status=none
  printf '[Control Panel/Desktop]\nTumbra.ini=%s\n' "$dir/tumbra/Tumbra.ini" >"$dir/tumbra/registry.ini"
  cp "$windows/Tumbra.scr" "$dir/tumbra/Tumbra.ini" "$dir/"
}
make_settings two 00
make_settings three 01

command_of() {
  case "$1" in
    linux-2) echo "env XDG_CONFIG_HOME=$work/two $linux/Tumbra.scr /s" ;;
    linux-3) echo "env XDG_CONFIG_HOME=$work/three $linux/Tumbra.scr /s" ;;
    windows-2 | windows-2-every) echo "wine $work/two/Tumbra.scr /s" ;;
    windows-3 | windows-3-every) echo "wine $work/three/Tumbra.scr /s" ;;
  esac
}
# The clock on every monitor for the -every subjects, on the primary one alone for the others.
set_monitors() {
  [[ $1 == windows-* ]] || return 0
  local on=0
  [[ $1 == *-every ]] && on=1
  wine reg add 'HKCU\Software\Tumbra' /v Monitors /t REG_DWORD /d "$on" /f >/dev/null 2>&1
}

xserver=""
for p in /proc/[0-9]*; do
  if [ "$(readlink "$p/fd/1" 2>/dev/null)" = "$XDG_RUNTIME_DIR/xvfb.log" ]; then
    xserver=${p#/proc/}
    break
  fi
done
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
# The voluntary context switches of all the process's threads (none for process 0).
wakeups() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches:/ { n += $2 } END { print n + 0 }'; }

# One measured run: prints "cpu% xcpu% wakeups/s".
measure() {
  local server=0 s0=0 s1=0 t0 c0 x0 w0 t1 c1 x1 w1
  read -r -a cmd <<<"$(command_of "$1")"
  set_monitors "$1"
  "${cmd[@]}" >"$work/out" 2>&1 &
  pid=$!
  [[ $1 == windows-* ]] && server=$wineserver_pid
  sleep "$warmup"
  kill -0 "$pid" 2>/dev/null || { echo "$1 ended early: $(cat "$work/out")" >&2; exit 1; }
  t0=$(date +%s.%N); c0=$(ticks "$pid"); x0=$(ticks "$xserver")
  w0=$(($(wakeups "$pid") + $(wakeups "$server")))
  [ "$server" != 0 ] && s0=$(ticks "$server")
  sleep "$duration"
  c1=$(ticks "$pid"); x1=$(ticks "$xserver"); t1=$(date +%s.%N)
  w1=$(($(wakeups "$pid") + $(wakeups "$server")))
  [ "$server" != 0 ] && s1=$(ticks "$server")
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
  awk -v c=$((c1 - c0 + s1 - s0)) -v x=$((x1 - x0)) -v hz="$hz" -v t0="$t0" -v t1="$t1" \
    -v w=$((w1 - w0)) 'BEGIN { printf "%.2f %.2f %.1f\n", 100*c/hz/(t1-t0), 100*x/hz/(t1-t0), w/(t1-t0) }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "Windows beside Linux: $(date -u +%Y-%m-%dT%H:%MZ), ${MONITORS:-1} monitor(s), $(nproc) cores, warm-up ${warmup} s, measured ${duration} s, ${rounds} rounds, $(wine --version)"
for r in $(seq 1 "$rounds"); do
  for s in "${subjects[@]}"; do
    m=$(measure "$s")
    echo "$m" >>"$work/$s.runs"
    echo "round $r $s: CPU $(cut -d' ' -f1 <<<"$m") %, X server $(cut -d' ' -f2 <<<"$m") %, wake-ups $(cut -d' ' -f3 <<<"$m")/s, load $(cut -d' ' -f1 /proc/loadavg)"
  done
done
# The probe follows the first window a program maps that is not override-redirect, which Wine's
# unmanaged windows are: for the start-ups Wine manages its windows (without a window manager
# that only slows their end).
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d Y /f >/dev/null 2>&1
for _ in $(seq 1 "$starts"); do
  for s in "${subjects[@]}"; do
    read -r -a cmd <<<"$(command_of "$s")"
    set_monitors "$s"
    "$linux/tumbra_frame_probe" -- "${cmd[@]}" >"$work/probe" 2>&1 || true
    sed -n 's/^clock_frame_ms[ :=]*//p' "$work/probe" >>"$work/$s.starts"
  done
done

echo
echo "| Program | CPU % | X server CPU % | wake-ups a second | start-up to the clock, ms |"
echo "|---|---|---|---|---|"
for s in "${subjects[@]}"; do
  startup=-
  [ -s "$work/$s.starts" ] && startup=$(median <"$work/$s.starts")
  echo "| $s | $(cut -d' ' -f1 "$work/$s.runs" | median) | $(cut -d' ' -f2 "$work/$s.runs" | median) | $(cut -d' ' -f3 "$work/$s.runs" | median) | $startup |"
done
