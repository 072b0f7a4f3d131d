#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end each mode through its normal close, with exit code 0, within a
# second (measured; the limit leaves slack for sanitizer builds on a busy machine), and leave no
# process behind; the full-screen saver also gives the X server's own saver back. Each signal
# is sent at four moments: as soon as the program catches signals (before its window exists),
# when its window first shows (the first ticks), while a drum turns (the clock runs ten times
# fast with the seconds drum on, so the seconds drum is always turning), and while a message
# box runs its own loop.
# Usage: signals_test.sh MODE   (MODE: saver | preview | dialog)
# Needs DISPLAY, TUMBRA_SCR and TUMBRA_TEST_HOST; exits 77 without a display.
. "$(dirname "$0")/../lib.sh"
require_display

mode=$1
make_work signals
on_exit 'xset s default 2>/dev/null'
find_faketime

# The settings file the program reads, named by the key store: 24-hour clock, seconds on.
settings=$WORK/Tumbra.ini
write_settings "$settings" 1 1
name_in_key_store "$settings"

# launch [ENV=VALUE...]: starts the program in this mode; PID is its process id.
launch() {
    mode_args "$mode" "${PREVIEW_ID:-${HOST_ID:-}}"
    env XDG_CONFIG_HOME="$WORK/config" FAKETIME_DONT_FAKE_MONOTONIC=1 \
        FAKETIME="${FAKETIME:-@2026-03-04 10:37:20}" LD_PRELOAD="$FAKETIME_LIB${LD_PRELOAD:+:$LD_PRELOAD}" \
        "$@" "$TUMBRA_SCR" "${ARGS[@]}" >"$WORK/out" 2>&1 &
    PID=$!
}

# The process catches SIGTERM, SIGINT and SIGHUP (bits 14, 1 and 0 of its caught-signal mask).
catches_signals() {
    local mask
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$PID/status" 2>/dev/null) || return 1
    [ -n "$mask" ] && (((0x$mask & 0x4003) == 0x4003))
}
# The mode's window is on screen.
window_shows() { mode_shows "$mode" "$PID" 300x200; }
gl_box() { [ -n "$(xdotool search --onlyvisible --name "^$GL_ERROR_TITLE\$" 2>/dev/null)" ]; }

# The X server's own saver starts once the display is idle for a second: it can only when no
# client holds it off any more.
server_saver_free() {
    xset s reset
    wait_until "$WAIT_LIMIT" eval '[ "$(xssstate -s)" = on ]'
}

# check MOMENT SIGNAL: one run.
check() {
    local moment=$1 signal=$2 what="$mode, $1, SIG$2"
    local -a env_extra=()
    [ "$mode" = preview ] && start_host 300 200
    case $moment in
        turn) env_extra=(FAKETIME="@2026-03-04 10:37:20 x10") ;;
        exception-box)
            # A bad window id, or the settings file locked by another process, as another Tumbra
            # would hold it.
            if [ "$mode" = preview ]; then PREVIEW_ID=not-a-window; else lock_file "$settings"; fi
            ;;
        gl-box) env_extra=(QT_XCB_GL_INTEGRATION=none) ;;
    esac
    [ "$mode" = saver ] && xset s 1 0
    launch "${env_extra[@]}"
    case $moment in
        start) wait_until "$WAIT_LIMIT" catches_signals || fail "$what: signals never caught" ;;
        first-tick) wait_until "$WAIT_LIMIT" window_shows || fail "$what: no window" ;;
        turn)
            wait_until "$WAIT_LIMIT" window_shows || fail "$what: no window"
            sleep 1 # ten clock seconds: ten turns of the seconds drum
            ;;
        exception-box) wait_until "$WAIT_LIMIT" has_error_box || fail "$what: no error box" ;;
        gl-box) wait_until "$WAIT_LIMIT" gl_box || fail "$what: no set-up error box" ;;
    esac
    kill -0 "$PID" 2>/dev/null || fail "$what: ended before the signal: $(cat "$WORK/out")"
    kill -"$signal" "$PID"
    expect_exit "$PID" 0 "$what"
    PREVIEW_ID=""
    unlock_file
    stop_host
    if [ "$mode" = saver ]; then
        server_saver_free || fail "$what: the X server's saver is still held off"
        xset s default
    fi
    expect_no_reports "$what"
    expect_no_orphans "$what"
}

moments=(start first-tick turn exception-box)
[ "$mode" = saver ] && moments+=(gl-box)
for moment in "${moments[@]}"; do
    for signal in TERM INT HUP; do
        check "$moment" "$signal"
    done
done
finish
