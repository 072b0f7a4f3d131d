#!/usr/bin/env bash
# Each mode of the built program runs for a while (RUN_SECONDS, default 10) with the seconds drum
# on and the clock ten times fast, so that drums keep turning and faces keep being repainted;
# then it is ended the way its user or host ends it. It must end with exit code 0 and, in the
# sanitizer build, without any report: no memory error, no undefined behaviour, no leak of ours
# (tests/lsan.supp forgives the system libraries only).
# Usage: run_modes_test.sh MODE   (MODE: saver | preview | dialog)
# Needs DISPLAY, TUMBRA_SCR and TUMBRA_TEST_HOST; exits 77 without a display.
. "$(dirname "$0")/../lib.sh"
require_display

mode=$1
seconds=${RUN_SECONDS:-10}
make_work run
find_faketime
write_settings "$WORK/Tumbra.ini" 0 1
name_in_key_store "$WORK/Tumbra.ini"

[ "$mode" = preview ] && start_host 400 300
mode_args "$mode" "${HOST_ID:-}"
env XDG_CONFIG_HOME="$WORK/config" FAKETIME="@2026-03-04 11:59:40 x10" FAKETIME_DONT_FAKE_MONOTONIC=1 \
    LD_PRELOAD="$FAKETIME_LIB${LD_PRELOAD:+:$LD_PRELOAD}" \
    "$TUMBRA_SCR" "${ARGS[@]}" >"$WORK/out" 2>&1 &
pid=$!

wait_until "$WAIT_LIMIT" mode_shows "$mode" "$pid" 400x300 || fail "$mode: no window: $(cat "$WORK/out")"
sleep "$seconds" # the run itself is what is tested
kill -0 "$pid" 2>/dev/null || fail "$mode: ended during the run: $(cat "$WORK/out")"

case $mode in
    saver) xdotool key space ;;
    preview) host_cmd close-host ;;
    dialog) xdotool windowfocus --sync "$(window_of "$pid")" key Escape ;;
esac
expect_exit "$pid" 0 "$mode after ${seconds}s"
expect_no_reports "$mode"
finish
