#!/usr/bin/env bash
# In a session without a D-Bus session bus (no DBUS_SESSION_BUS_ADDRESS, nothing listening at
# $XDG_RUNTIME_DIR/bus), and with an address that asks for one to be started ("autolaunch:"), no
# mode of Tumbra starts a bus of its own. libdbus's "autolaunch" would run dbus-launch, which
# starts a bus daemon for the X display, lets it live as long as the X server, and notes its
# address in ~/.dbus/session-bus. At the end a plain libdbus client (dbus-send) shows that this X
# server and this environment do autolaunch a bus when asked.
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
# forget_bus: a bus that was started is ended and forgotten, so that the next check sees its own.
forget_bus() {
    local pid
    pid=$(grep -h '^DBUS_SESSION_BUS_PID=' "$HOME"/.dbus/session-bus/* 2>/dev/null | cut -d= -f2)
    [ -z "$pid" ] || kill "$pid" 2>/dev/null
    rm -rf "$HOME/.dbus"
}
on_exit forget_bus
# no_bus_from WHAT: no bus was started by WHAT.
no_bus_from() {
    if bus_started; then
        fail "$1 started a session bus: $(bus_address)"
        forget_bus
    fi
}

# run MODE CHECK...: runs Tumbra in MODE until CHECK succeeds (the clock is drawn, or the
# dialog is up), then ends it with SIGTERM.
run() {
    local mode=$1 pid
    shift
    XDG_CONFIG_HOME="$WORK/config" "$TUMBRA_SCR" "${ARGS[@]}" >"$WORK/out" 2>&1 &
    pid=$!
    wait_until "$WAIT_LIMIT" "$@" || fail "$mode: not shown: $(cat "$WORK/out")"
    kill -TERM "$pid" 2>/dev/null
    expect_exit "$pid" 0 "$mode"
}

saver_has_clock() {
    local id
    id=$(full_screen_window)
    [ -n "$id" ] && window_has_clock "$id"
}
for address in unset "autolaunch:"; do
    if [ "$address" = unset ]; then
        unset DBUS_SESSION_BUS_ADDRESS
    else
        export DBUS_SESSION_BUS_ADDRESS=$address
    fi
    mode_args saver
    run "saver ($address)" saver_has_clock
    no_bus_from "the saver ($address)"

    start_host 320 240
    mode_args preview "$HOST_ID"
    run "preview ($address)" host_shows_clock
    stop_host
    no_bus_from "the preview ($address)"

    mode_args dialog
    run "dialog ($address)" has_dialog
    no_bus_from "the dialog ($address)"
done

# The check above sees a bus that libdbus starts: one for dbus-send, ended again.
unset DBUS_SESSION_BUS_ADDRESS
dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetId \
    >/dev/null 2>&1
bus_started || fail "dbus-send started no session bus either: the checks above cannot see one"
finish
