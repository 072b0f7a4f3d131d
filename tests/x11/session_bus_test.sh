#!/usr/bin/env bash
# In a session without a D-Bus session bus (no DBUS_SESSION_BUS_ADDRESS, nothing listening at
# $XDG_RUNTIME_DIR/bus) the saver and the preview start no bus of their own. libdbus's
# "autolaunch" would run dbus-launch, which starts a bus daemon for the X display, lets it live
# as long as the X server, and notes its address in ~/.dbus/session-bus. The settings dialog
# keeps the toolkit's way (its accessibility may want the bus), and serves here to show that
# this X server and this environment do autolaunch a bus when asked.
# Runs on an X server of its own, which no program has yet started a bus for.
# Needs TUMBRA_SCR and TUMBRA_TEST_HOST.
if [ -z "${TUMBRA_BUS_TEST_INNER:-}" ]; then
    TUMBRA_BUS_TEST_INNER=1 exec bash "$(dirname "$0")/../../scripts/xvfb.sh" bash "$0"
fi
. "$(dirname "$0")/../lib.sh"
require_display
if ! command -v dbus-launch >/dev/null; then
    echo "SKIP: dbus-launch is not installed: nothing could start a session bus"
    exit 77
fi

make_work bus
mkdir -p "$WORK/config" "$WORK/home"
unset DBUS_SESSION_BUS_ADDRESS
export HOME=$WORK/home
[ ! -e "$XDG_RUNTIME_DIR/bus" ] || { echo "the private runtime folder has a bus" >&2; exit 1; }

bus_started() { [ -n "$(ls -A "$HOME/.dbus/session-bus" 2>/dev/null)" ]; }
bus_address() { grep -h '^DBUS_SESSION_BUS_ADDRESS=' "$HOME"/.dbus/session-bus/*; }

# run MODE CHECK...: runs Tumbra in MODE until CHECK succeeds (the clock is drawn, or the
# dialog is up), then ends it with SIGTERM.
run() {
    local mode=$1 pid
    shift
    XDG_CONFIG_HOME="$WORK/config" "$TUMBRA_SCR" "${ARGS[@]}" >"$WORK/out.$mode" 2>&1 &
    pid=$!
    wait_until "$WAIT_LIMIT" "$@" || fail "$mode: not shown: $(cat "$WORK/out.$mode")"
    kill -TERM "$pid" 2>/dev/null
    expect_exit "$pid" 0 "$mode"
}

saver_has_clock() {
    local id
    id=$(full_screen_window)
    [ -n "$id" ] && window_has_clock "$id"
}
mode_args saver
run saver saver_has_clock
bus_started && fail "the saver started a session bus: $(bus_address)"

start_host 320 240
mode_args preview "$HOST_ID"
run preview host_shows_clock
stop_host
bus_started && fail "the preview started a session bus: $(bus_address)"

dialog_shown() { has_dialog && wait_until "$WAIT_LIMIT" bus_started; }
mode_args dialog
run dialog dialog_shown
bus_started || fail "the dialog started no session bus either: the check above cannot see one"
finish
