#!/usr/bin/env bash
# The running programs compared, on one private Xvfb at 1920 x 1080 (Mesa's software GL):
#   tumbra-2   "Tumbra.scr /s" with two drums (a settings file with the seconds flag off)
#   tumbra-3   "Tumbra.scr /s" with three drums (the seconds flag on)
#   floor      tumbra_floor: the same GL window clearing and swapping at 25 fps, drawing nothing
#   glx-scene  tumbra_glx_scene: the saver's three-drum frame drawn every tick (both clears, the
#              camera, each drum's texture deleted, made and uploaded, its quad, the swap) in a
#              plain Xlib + GLX program without the toolkit: what the scene itself costs
#   glx-clear  tumbra_glx_scene --clear: the same plain GLX window only clearing and swapping
#   splitflap  XScreenSaver's split-flap clock: --root --mode clock24 --delay 40000
#   gltext     XScreenSaver's gltext showing the time: --root --text '%H:%M:%S' --delay 40000
#   before-2, before-3   with BASELINE=DIR: the Tumbra.scr of another build (an older version,
#              to measure a change in one run) with two and three drums
# (the two peers when installed: Debian's xscreensaver-gl). Each runs alone, WARMUP seconds
# untimed and then DURATION seconds measured; the programs take turns, ROUNDS times over, so
# that a change in the machine's load falls on all of them. The table gives medians.
#
# Figures: CPU is the process's user + system time over the measured time, in % of one core
# (/proc/PID/stat, all threads); X CPU is the same for the X server while that program ran (the
# server copies every swapped frame to the screen); peak memory is the process's VmHWM at the
# end; CPU + X server is the two together, what the program costs the machine; wake-ups are
# the voluntary context switches of all the program's threads over the measured time, a second
# (/proc/PID/task/*/status: what powertop counts). Then, for the
# three-drum saver: start-up (exec to the first frame showing the clock, STARTS times, median),
# taking turns with the peers' start-up (exec to their first frame on the root window);
# and for both savers the frames shown in PACE seconds without a minute change (the clock held
# by libfaketime to start at 10:37:05, counted from 2 s after the first clock frame) with the
# gaps between the frames of a turn, all watched through the X server by tumbra_frame_probe.
#
# Usage: bench/whole_program.sh [BUILD_DIR]   (default build/default)
# Environment: WARMUP (5), DURATION (20), ROUNDS (3), STARTS (7), PACE (50, at most 52; 0 skips
#              it), SUBJECTS (default "tumbra-2 tumbra-3 floor glx-scene glx-clear splitflap
#              gltext", with before-2 and before-3 after the first two when BASELINE is set),
#              BASELINE (a build folder holding another Tumbra.scr).
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath "${1:-build/default}")
for f in Tumbra.scr tumbra-make-settings tumbra_floor tumbra_glx_scene tumbra_frame_probe; do
  [ -x "$build/$f" ] || { echo "No $build/$f: build the default preset first." >&2; exit 1; }
done

if [ -z "${TUMBRA_BENCH_INNER:-}" ]; then
  TUMBRA_BENCH_INNER=1 exec bash scripts/xvfb.sh bash "$0" "$build"
fi

warmup=${WARMUP:-5}
duration=${DURATION:-20}
rounds=${ROUNDS:-3}
starts=${STARTS:-7}
pace=${PACE:-50}
baseline=${BASELINE:+$(realpath "$BASELINE")}
if [ -n "$baseline" ]; then
  [ -x "$baseline/Tumbra.scr" ] || { echo "No $baseline/Tumbra.scr." >&2; exit 1; }
  read -r -a subjects <<<"${SUBJECTS:-tumbra-2 tumbra-3 before-2 before-3 floor glx-scene glx-clear splitflap gltext}"
else
  read -r -a subjects <<<"${SUBJECTS:-tumbra-2 tumbra-3 floor glx-scene glx-clear splitflap gltext}"
fi
hacks=/usr/libexec/xscreensaver

work=$(mktemp -d /tmp/tumbra-whole.XXXXXX)
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A configuration folder whose key store names a settings file with the seconds flag given.
make_config() { # NAME SECONDS_FLAG
  local dir="$work/$1"
  mkdir -p "$dir/tumbra"
  "$build/tumbra-make-settings" "$dir/tumbra/Tumbra.ini"
  printf '%b' "\\x$2" | dd of="$dir/tumbra/Tumbra.ini" bs=1 seek=1 conv=notrunc status=none
  printf '[Control Panel/Desktop]\nTumbra.ini=%s\n' "$dir/tumbra/Tumbra.ini" >"$dir/tumbra/registry.ini"
  echo "$dir"
}
config2=$(make_config two 00)
config3=$(make_config three 01)

# The X server of this run: the Xvfb whose output goes to this run's log.
xserver=""
for p in /proc/[0-9]*; do
  if [ "$(readlink "$p/fd/1" 2>/dev/null)" = "$XDG_RUNTIME_DIR/xvfb.log" ]; then
    xserver=${p#/proc/}
    break
  fi
done

available() {
  case "$1" in
    splitflap | gltext) [ -x "$hacks/$1" ] ;;
    before-2 | before-3) [ -n "$baseline" ] ;;
    *) true ;;
  esac
}

start() {
  case "$1" in
    tumbra-2) XDG_CONFIG_HOME="$config2" exec "$build/Tumbra.scr" /s ;;
    tumbra-3) XDG_CONFIG_HOME="$config3" exec "$build/Tumbra.scr" /s ;;
    before-2) XDG_CONFIG_HOME="$config2" exec "$baseline/Tumbra.scr" /s ;;
    before-3) XDG_CONFIG_HOME="$config3" exec "$baseline/Tumbra.scr" /s ;;
    floor) exec "$build/tumbra_floor" ;;
    glx-scene) exec "$build/tumbra_glx_scene" --drums 3 ;;
    glx-clear) exec "$build/tumbra_glx_scene" --clear ;;
    splitflap) exec "$hacks/splitflap" --root --mode clock24 --delay 40000 ;;
    gltext) exec "$hacks/gltext" --root --text '%H:%M:%S' --delay 40000 ;;
  esac
}

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
# The voluntary context switches of all the process's threads.
wakeups() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches:/ { n += $2 } END { print n + 0 }'; }

# One measured run: prints "cpu% xcpu% hwm_kB load wakeups/s".
measure() {
  start "$1" >"$work/out" 2>&1 &
  pid=$!
  sleep "$warmup"
  kill -0 "$pid" 2>/dev/null || { echo "$1 ended early: $(cat "$work/out")" >&2; exit 1; }
  local t0 c0 x0 w0 t1 c1 x1 w1 hwm
  t0=$(date +%s.%N); c0=$(ticks "$pid"); x0=$([ -n "$xserver" ] && ticks "$xserver" || echo 0)
  w0=$(wakeups "$pid")
  sleep "$duration"
  c1=$(ticks "$pid"); x1=$([ -n "$xserver" ] && ticks "$xserver" || echo 0); w1=$(wakeups "$pid")
  t1=$(date +%s.%N)
  hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
  awk -v c=$((c1 - c0)) -v x=$((x1 - x0)) -v hz="$hz" -v t0="$t0" -v t1="$t1" -v m="$hwm" \
      -v l="$(cut -d' ' -f1 /proc/loadavg)" -v w=$((w1 - w0)) \
      'BEGIN { printf "%.1f %.1f %d %s %.1f\n", 100*c/hz/(t1-t0), 100*x/hz/(t1-t0), m, l, w/(t1-t0) }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "Whole-program run: $(date -u +%Y-%m-%dT%H:%MZ), $(nproc) cores, screen $(xwininfo -root |
  awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}'), warm-up ${warmup} s, measured ${duration} s, ${rounds} rounds"
for s in "${subjects[@]}"; do
  available "$s" || echo "$s: not installed, left out"
done
for r in $(seq 1 "$rounds"); do
  for s in "${subjects[@]}"; do
    available "$s" || continue
    m=$(measure "$s")
    echo "$m" >>"$work/$s.runs"
    echo "round $r $s: CPU $(cut -d' ' -f1 <<<"$m") %, X server $(cut -d' ' -f2 <<<"$m") %, peak $(($(cut -d' ' -f3 <<<"$m") / 1024)) MiB, load $(cut -d' ' -f4 <<<"$m"), wake-ups $(cut -d' ' -f5 <<<"$m")/s"
  done
done

for s in "${subjects[@]}"; do
  [ -f "$work/$s.runs" ] || continue
  echo "$s $(cut -d' ' -f1 "$work/$s.runs" | median) $(cut -d' ' -f2 "$work/$s.runs" | median) $(cut -d' ' -f3 "$work/$s.runs" | median) $(cut -d' ' -f5 "$work/$s.runs" | median)" >>"$work/medians"
done

if [ -f "$work/medians" ]; then
  echo
  awk '
    { name[NR] = $1; cpu[$1] = $2; xcpu[$1] = $3; mem[$1] = $4 / 1024; wake[$1] = $5; n = NR }
    function ratio(a, b) { return (b > 0) ? sprintf(a / b < 0.1 ? "%.3f" : "%.2f", a / b) : "-" }
    END {
      printf "| Program | CPU %% | x floor | x splitflap | x gltext | X server CPU %% | CPU + X server %% | x gltext | Peak MiB | x floor | x splitflap | x gltext | Wake-ups/s | x splitflap | x gltext |\n"
      printf "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n"
      for (i = 1; i <= n; i++) {
        s = name[i]
        printf "| %s | %.1f | %s | %s | %s | %.1f | %.1f | %s | %.0f | %s | %s | %s | %.1f | %s | %s |\n", s, cpu[s],
          ratio(cpu[s], cpu["floor"]), ratio(cpu[s], cpu["splitflap"]), ratio(cpu[s], cpu["gltext"]),
          xcpu[s], cpu[s] + xcpu[s], ratio(cpu[s] + xcpu[s], cpu["gltext"] + xcpu["gltext"]),
          mem[s], ratio(mem[s], mem["floor"]), ratio(mem[s], mem["splitflap"]), ratio(mem[s], mem["gltext"]),
          wake[s], ratio(wake[s], wake["splitflap"]), ratio(wake[s], wake["gltext"])
      }
    }' "$work/medians"
fi

if [ "$starts" -gt 0 ]; then
  # Taking turns with the baseline, when there is one, and with the peers, when installed.
  programs=("tumbra-3 $build/Tumbra.scr")
  [ -n "$baseline" ] && programs+=("before-3 $baseline/Tumbra.scr")
  peers=()
  for s in gltext splitflap; do
    available "$s" && peers+=("$s")
  done
  for i in $(seq 1 "$starts"); do
    for p in "${programs[@]}"; do
      XDG_CONFIG_HOME="$config3" "$build/tumbra_frame_probe" -- "${p#* }" /s >"$work/start.${p%% *}.$i"
    done
    # A peer draws on the root window from its first frame on: that frame is its start.
    for s in "${peers[@]}"; do
      if [ "$s" = gltext ]; then
        peer=("$hacks/gltext" --root --text '%H:%M:%S' --delay 40000)
      else
        peer=("$hacks/splitflap" --root --mode clock24 --delay 40000)
      fi
      "$build/tumbra_frame_probe" --root -- "${peer[@]}" >"$work/start.$s.$i" || true
    done
  done
  echo
  for p in "${programs[@]}"; do
    name=${p%% *}
    echo "Start-up of $name over $starts starts (ms from exec, median): window mapped $(
      awk '/^map_ms/ { print $2 }' "$work"/start."$name".* | median), first clock frame $(
      awk '/^clock_frame_ms/ { print $2 }' "$work"/start."$name".* | median) (all: $(
      awk '/^clock_frame_ms/ { printf "%s ", $2 }' "$work"/start."$name".*))"
  done
  for s in "${peers[@]}"; do
    echo "Start-up of $s over $starts starts (ms from exec, median): first frame on the root $(
      awk '/^first_frame_ms/ { print $2 }' "$work"/start."$s".* | median) (all: $(
      awk '/^first_frame_ms/ { printf "%s ", $2 }' "$work"/start."$s".*))"
  done
  if [ "${#peers[@]}" -gt 0 ]; then
    # Each start of Tumbra against the peers' starts of the same round, then the median.
    for p in "${programs[@]}"; do
      name=${p%% *}
      for s in "${peers[@]}"; do
        for i in $(seq 1 "$starts"); do
          paste <(awk '/^clock_frame_ms/ { print $2 }' "$work/start.$name.$i") \
            <(awk '/^first_frame_ms/ { print $2 }' "$work/start.$s.$i")
        done | awk '$1 > 0 && $2 > 0 { print $1 / $2 }' >"$work/ratio.$name.$s"
        echo "$name's first clock frame against $s's first frame, same round (median of $starts): $(
          median <"$work/ratio.$name.$s" | awk '{ printf "%.2f", $1 }') x"
      done
    done
  fi
fi

if [ "$pace" != 0 ]; then
  found=(/usr/lib/*/faketime/libfaketime.so.1)
  faketime=${found[0]}
  if [ ! -e "$faketime" ]; then
    echo "Frames of a still minute: libfaketime is not installed, left out"
    exit 0
  fi
  echo
  runs=("tumbra-2 $build/Tumbra.scr" "tumbra-3 $build/Tumbra.scr")
  [ -n "$baseline" ] && runs+=("before-2 $baseline/Tumbra.scr" "before-3 $baseline/Tumbra.scr")
  for r in "${runs[@]}"; do
    name=${r%% *}
    config=$config2
    [ "${name#*-}" = 3 ] && config=$config3
    XDG_CONFIG_HOME="$config" "$build/tumbra_frame_probe" --pace "$pace" --skip 2 -- \
      env FAKETIME="@2026-03-04 10:37:05" FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD="$faketime" \
      "${r#* }" /s >"$work/pace.$name"
    awk -v p="$pace" -v n="$name" '{ v[$1] = $2 } END {
      printf "Frames of %s over %s s without a minute change: %d (%.2f a second); turn frames: longest gap %d ms, gaps over 60 ms: %d; pauses between turns: %d, %d-%d ms; damage a frame: largest %.3f, mean %.3f of the screen\n",
        n, p, v["frames"], v["per_second"], v["turn_frames_longest_gap_ms"], v["turn_gaps_over_60ms"],
        v["pauses"], v["shortest_pause_ms"], v["longest_pause_ms"], v["largest_damage"], v["mean_damage"] }' "$work/pace.$name"
  done
fi
