#!/usr/bin/env bash
# Each mode of the built program runs for a while (RUN_SECONDS, default 10) with the seconds drum
# on and the clock ten times fast, so that drums keep turning and faces keep being repainted;
# then it is ended the way its user or host ends it. It must end with exit code 0 and, in the
# sanitizer build, without any report: no memory error, no undefined behaviour, no leak of ours
# (tests/lsan.supp forgives the system libraries only).
# Usage: run_modes_test.sh MODE   (MODE: saver | preview | dialog)
# Needs DISPLAY, TUMBRA_SCR and TUMBRA_TEST_HOST; exits 77 without a display.
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    echo "No X display: run under scripts/xvfb.sh." >&2
    exit 77
fi
. "$(dirname "$0")/../lib.sh"

mode=$1
seconds=${RUN_SECONDS:-10}
work=$(mktemp -d /tmp/tumbra-run.XXXXXX)
trap 'stop_host; rm -rf "$work"' EXIT

faketime=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -1)
[ -n "$faketime" ] || { echo "libfaketime is not installed" >&2; exit 1; }
mkdir -p "$work/config/tumbra"
printf '\x00\x01\x0f\x0f\x0f\x00\x1e\x1e\x1e\x00\xff\xff\xff\x00\x00\x00\x00\x00\x00\x00\x00\x00' \
    >"$work/Tumbra.ini"
printf '[Control Panel/Desktop]\nTumbra.ini=%s\n' "$work/Tumbra.ini" >"$work/config/tumbra/registry.ini"

case $mode in
    saver) args=(/s) ;;
    preview)
        start_host 400 300
        args=(/p "$HOST_ID")
        ;;
    dialog) args=() ;;
esac
env XDG_CONFIG_HOME="$work/config" FAKETIME="@2026-03-04 11:59:40 x10" FAKETIME_DONT_FAKE_MONOTONIC=1 \
    LD_PRELOAD="$faketime${LD_PRELOAD:+:$LD_PRELOAD}" \
    "$TUMBRA_SCR" "${args[@]}" >"$work/out" 2>&1 &
pid=$!

shows() {
    case $mode in
        saver) [ -n "$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null)" ] ;;
        preview) child_is "$HOST_ID" "400x300+0+0" ;;
        dialog) [ -n "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null)" ] ;;
    esac
}
wait_until "$WAIT_LIMIT" shows || fail "$mode: no window: $(cat "$work/out")"
sleep "$seconds" # the run itself is what is tested
kill -0 "$pid" 2>/dev/null || fail "$mode: ended during the run: $(cat "$work/out")"

case $mode in
    saver) xdotool key space ;;
    preview) host_cmd close-host ;;
    dialog) xdotool windowfocus --sync "$(xdotool search --onlyvisible --pid "$pid" | head -1)" key Escape ;;
esac
expect_exit "$pid" 0 "$mode after ${seconds}s"
if grep -E 'Sanitizer|runtime error' "$work/out" >/dev/null; then
    fail "$mode: sanitizer report:
$(cat "$work/out")"
fi
finish
