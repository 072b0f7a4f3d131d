#!/usr/bin/env bash
# A session bus that takes connections and never answers (a stopped or hung bus daemon), at
# $XDG_RUNTIME_DIR/bus with DBUS_SESSION_BUS_ADDRESS unset, and named in DBUS_SESSION_BUS_ADDRESS:
# the saver draws the clock and ends on a key and on SIGTERM with 0, the preview draws and ends
# on SIGTERM and when its host window goes, and the settings dialog opens (without the bus, after
# its few seconds' wait for an answer) and ends on SIGTERM.
# Needs DISPLAY, TUMBRA_SCR and TUMBRA_TEST_HOST; exits 77 without a display.
. "$(dirname "$0")/../lib.sh"
require_display

make_work hung-bus
export XDG_CONFIG_HOME=$WORK/config HOME=$WORK/home
mkdir -p "$HOME" "$WORK/runtime"
chmod 700 "$WORK/runtime"

# listen PATH: a socket at PATH that takes every connection and never says a word.
listener=""
on_exit 'if [ -n "$listener" ]; then kill "$listener" 2>/dev/null; wait "$listener" 2>/dev/null; fi'
listen() {
    python3 -c '
import os, signal, socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(sys.argv[1])
s.listen(64)
open(sys.argv[1] + ".ready", "w").close()
held = []
while True:
    held.append(s.accept()[0])
' "$1" &
    listener=$!
    wait_until "$WAIT_LIMIT" test -e "$1.ready" || fail_now "the silent bus did not start"
}

saver_has_clock() {
    local id
    id=$(full_screen_window)
    [ -n "$id" ] && window_has_clock "$id"
}

# check_modes WHERE: every mode, with the bus named as the caller has set it up.
check_modes() {
    local where=$1 pid what
    # The saver: the clock, then a key; again, then SIGTERM.
    for end in key TERM; do
        what="$where: saver, ended by $end"
        "$TUMBRA_SCR" /s >"$WORK/out" 2>&1 &
        pid=$!
        if ! wait_until "$WAIT_LIMIT" saver_has_clock; then
            fail "$what: no clock after ${WAIT_LIMIT}s: $(cat "$WORK/out")"
            end_process "$pid"
            continue
        fi
        if [ "$end" = key ]; then
            xdotool key shift
        else
            kill -TERM "$pid"
        fi
        expect_exit "$pid" 0 "$what"
        expect_no_reports "$what"
    done

    # The preview: the clock in its host, then SIGTERM; again, then the host goes.
    for end in TERM host; do
        what="$where: preview, ended by $end"
        start_host 320 240
        "$TUMBRA_SCR" /p "$HOST_ID" >"$WORK/out" 2>&1 &
        pid=$!
        wait_until "$WAIT_LIMIT" host_shows_clock || fail "$what: no clock in the host"
        if [ "$end" = TERM ]; then
            kill -TERM "$pid"
        else
            stop_host
        fi
        expect_exit "$pid" 0 "$what"
        expect_no_reports "$what"
        stop_host
    done

    # The dialog: it opens, then SIGTERM.
    what="$where: dialog"
    "$TUMBRA_SCR" >"$WORK/out" 2>&1 &
    pid=$!
    wait_until "$WAIT_LIMIT" mode_shows dialog "$pid" || fail "$what: no window: $(cat "$WORK/out")"
    kill -TERM "$pid"
    expect_exit "$pid" 0 "$what"
    expect_no_reports "$what"
}

# At the bus's standard place, with no address set.
unset DBUS_SESSION_BUS_ADDRESS
export XDG_RUNTIME_DIR=$WORK/runtime
listen "$XDG_RUNTIME_DIR/bus"
check_modes "at \$XDG_RUNTIME_DIR/bus"
kill "$listener"
wait "$listener" 2>/dev/null
listener=""

# Named in the address, after an entry that nothing listens at.
listen "$WORK/silent-bus"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/none;unix:path=$WORK/silent-bus,guid=0123"
check_modes "in DBUS_SESSION_BUS_ADDRESS"
finish
