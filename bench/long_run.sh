#!/usr/bin/env bash
# The full-screen clock through a day of clock time: "Tumbra.scr /s" under Xvfb with libfaketime
# running the clock 720 times fast (FAKETIME_DONT_FAKE_MONOTONIC=1 keeps Qt's timers on real
# time, which is checked first), so a simulated hour takes 5 real seconds and a day 2 minutes.
# It checks, from outside the program:
#   - Qt's 40 ms timer keeps real time under that setting while the wall clock races;
#   - resident memory, sampled every simulated hour, grows by less than 2 % after the first
#     (with glibc's malloc thresholds pinned, see below, so that it follows live memory);
#   - no GL error (Mesa prints every one with MESA_DEBUG=1) and no sanitizer report;
#   - the hour drum turns once at every hour change: a point on its top frame, sampled every
#     20 ms, leaves the frame colour while the drum turns; the turns must come 5 s apart. (At this
#     speed minutes and seconds change every tick or two, so those drums never stand still; the
#     engine harness, tumbra_long_run, checks every change of them at full frame resolution.)
#   - SIGTERM at the end: exit code 0 within a few seconds.
# Then, unless ENGINE_MINUTES=0, the engine harness runs ENGINE_MINUTES simulated minutes
# (default the whole day: 950,000 frames, about 45 minutes here).
# Usage: bench/long_run.sh [HOURS [PROGRAM]]   (default 24 and build/default/Tumbra.scr)
# Environment: MEMORY_CHECK=0 reports memory without judging it (sanitizer builds, whose
# allocator holds freed memory back); ENGINE_MINUTES as above.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
. tests/window_titles.sh

hours=${1:-24}
program=$(realpath "${2:-build/default/Tumbra.scr}")
bin=$(dirname "$program")
[ -x "$program" ] || { echo "No program at $program: build it first." >&2; exit 1; }
if [ -z "${DISPLAY:-}" ]; then
    exec bash scripts/xvfb.sh bash "$0" "$hours" "$program"
fi

work=$(mktemp -d /tmp/tumbra-long-run.XXXXXX)
pid=""
watcher=""
cleanup() {
    [ -n "$watcher" ] && kill "$watcher" 2>/dev/null
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
now() { date +%s.%N; }

found=(/usr/lib/*/faketime/libfaketime.so.1)
faketime=${found[0]}
[ -e "$faketime" ] || { echo "libfaketime is not installed" >&2; exit 1; }
preload="${TUMBRA_PRELOAD:+$TUMBRA_PRELOAD:}$faketime"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}verify_asan_link_order=0"
fast=(FAKETIME="@2026-03-04 00:00:00 x720" FAKETIME_DONT_FAKE_MONOTONIC=1)

# Qt's timers under the same setting: 50 ticks of 40 ms must take 2 real seconds, not 3 ms.
t0=$(now)
timer=$(env "${fast[@]}" LD_PRELOAD="$preload" "$bin/tumbra_long_run" --timer-check)
real=$(awk -v a="$t0" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }')
echo "timers: $timer, in $real real seconds"
awk -v r="$real" 'BEGIN { exit !(r >= 1.9 && r < 10) }' || fail "Qt's timers do not keep real time"
grep -Eq 'moved ([0-9]{3,})' <<<"$timer" || fail "the wall clock is not running fast"

# Default settings, from a file of its own: two drums, the hour drum's centre 2.25 units left.
mkdir -p "$work/config/tumbra"
printf '\x00\x00\x0f\x0f\x0f\x00\x1e\x1e\x1e\x00\xff\xff\xff\x00\x00\x00\x00\x00\x00\x00\x00\x00' \
    >"$work/Tumbra.ini"
printf '[Control Panel/Desktop]\nTumbra.ini=%s\n' "$work/Tumbra.ini" >"$work/config/tumbra/registry.ini"
read -r screen_w screen_h < <(xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
top_frame=$(awk -v w="$screen_w" -v h="$screen_h" 'BEGIN {
    k = (w < h ? w : h) / 10.5; printf "%d,%d", w / 2 - 2.25 * k, h / 2 - 2.85 * k }')

# glibc raises its mmap and trim thresholds each time a large block is freed (llvmpipe's shader
# compiles, xcb's reply buffers), after which it keeps up to twice that much free memory at the
# top of the heap: resident memory then wanders by a megabyte or two (1-3 % here) with no leak
# at all, and flattens again hours later. Pinned thresholds keep that free memory out of VmRSS.
tunables="${GLIBC_TUNABLES:-}${GLIBC_TUNABLES:+:}glibc.malloc.mmap_threshold=131072"
env XDG_CONFIG_HOME="$work/config" "${fast[@]}" MESA_DEBUG=1 LD_PRELOAD="$preload" \
    GLIBC_TUNABLES="$tunables" \
    "$program" /s >"$work/out" 2>&1 &
pid=$!
started=$(now)
for _ in $(seq 1 600); do
    xdotool search --onlyvisible --name "^$SAVER_TITLE\$" >/dev/null 2>&1 && break
    sleep 0.05
done
"$bin/tumbra_grab" --watch "$top_frame" 20 $((hours * 5 * 50 + 500)) >"$work/watch" &
watcher=$!

# One sample a simulated hour, at the end of each.
echo "simulated hour, resident memory (VmRSS, KiB)"
rss=()
for hour in $(seq 1 "$hours"); do
    sleep "$(awk -v s="$started" -v t="$((hour * 5))" -v n="$(now)" 'BEGIN { d = s + t - n; print (d > 0 ? d : 0) }')"
    if ! kill -0 "$pid" 2>/dev/null; then
        fail "the saver ended after $hour simulated hours: $(cat "$work/out")"
        break
    fi
    kib=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
    rss+=("$kib")
    echo "$hour $kib"
done
kill "$watcher" 2>/dev/null
wait "$watcher" 2>/dev/null
watcher=""

if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid"
    t0=$(now)
    for _ in $(seq 1 250); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.02
    done
    if kill -0 "$pid" 2>/dev/null; then
        fail "still running 5 s after SIGTERM"
    else
        rc=0
        wait "$pid" || rc=$?
        echo "exit code $rc, $(awk -v a="$t0" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }') s after SIGTERM"
        [ "$rc" -eq 0 ] || fail "exit code $rc"
    fi
fi
pid=""

if [ ${#rss[@]} -ge 2 ]; then
    growth=$(printf '%s\n' "${rss[@]}" | awk 'NR == 1 { first = $1 } NR > 1 && $1 > max { max = $1 }
        END { printf "%.2f", 100 * (max - first) / first }')
    echo "memory growth after the first simulated hour: $growth %"
    if [ "${MEMORY_CHECK:-1}" != 0 ]; then
        awk -v g="$growth" 'BEGIN { exit !(g < 2) }' || fail "resident memory grew by $growth %"
    fi
fi
grep -q 'Mesa: User error' "$work/out" && fail "GL errors: $(grep 'Mesa: User error' "$work/out" | sort | uniq -c)"
grep -Eq 'Sanitizer|runtime error' "$work/out" && fail "sanitizer report: $(cat "$work/out")"

# Turns of the hour drum: runs of samples off the frame colour, a turn being over when the
# frame has shown again for half a second.
turns=$(awk '$2 != "1e1e1e" { if (!on || $1 - last > 500) print $1; on = 1; last = $1 }' "$work/watch")
count=$(wc -l <<<"$turns")
echo "hour drum turns seen: $count, at ms: $(tr '\n' ' ' <<<"$turns")"
# The first turn brings the drum from 0 to 12 as the clock starts; then one per hour change.
[ "$count" -eq $((hours + 1)) ] || [ "$count" -eq "$hours" ] ||
    fail "expected a turn at each of the $hours hour changes, saw $count turns"
gaps=$(awk 'NR > 2 { d = $1 - prev; if (d < 4000 || d > 6000) print d } { prev = $1 }' <<<"$turns")
[ -z "$gaps" ] || fail "hour turns not 5 s apart: gaps $(tr '\n' ' ' <<<"$gaps") ms"

engine_minutes=${ENGINE_MINUTES:-$((hours * 60))}
if [ "$engine_minutes" -gt 0 ]; then
    echo "engine harness: $engine_minutes simulated minutes from 00:00:00"
    "$bin/tumbra_long_run" --start 00:00:00 --minutes "$engine_minutes" || fail "engine harness"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
