#!/usr/bin/env bash
# A compositor that never answers, as a hung or stopped one: WAYLAND_DISPLAY names a socket that
# accepts and never writes, or one whose queue is full and that never accepts. For each, the
# full-screen clock with an X display gives up on the compositor after its bound and shows on
# X11; without one it ends by itself with 0 and says why; tumbra-idle ends by itself too (no idle
# source, exit code 2). SIGTERM while any of them waits ends it with 0 within a second (the check
# allows SIGNAL_LIMIT seconds for a loaded machine), and so does SIGTERM on the clock on X11.
# Usage: silent_compositor_test.sh PROGRAM IDLE_PROGRAM SILENT_COMPOSITOR
. "$(dirname "$0")/../lib.sh"
TUMBRA_SCR=$1
TUMBRA_IDLE=$2
SILENT=$3
SIGNAL_LIMIT=${SIGNAL_LIMIT:-2}
require_display
make_work silent
show_on_failure "$WORK/out"
mkdir -m 0700 "$WORK/runtime" "$WORK/home"
session_env=(HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/runtime"
    WAYLAND_DISPLAY=wayland-silent DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/no-bus")
run_env=(env "${session_env[@]}")
no_x_env=(env -u DISPLAY "${session_env[@]}")

# catching PID NAME: the process has become NAME and has its handlers for SIGTERM (bit 15 of
# SigCgt) in place. (The shell that starts it catches SIGTERM too until it runs the program.)
catching() {
    local mask
    [ "$(cat "/proc/$1/comm" 2>/dev/null)" = "$2" ] || return 1
    mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$1/status" 2>/dev/null) || return 1
    [ -n "$mask" ] && (((16#$mask >> 14) & 1))
}
# signal_ends PID WHAT: SIGTERM ends it with 0 within SIGNAL_LIMIT seconds.
signal_ends() {
    kill -TERM "$1"
    EXIT_LIMIT=$SIGNAL_LIMIT expect_exit "$1" 0 "$2: SIGTERM"
}
# start WHAT COMMAND...: pid is the command, started in the background with its output in out.
start() {
    shift
    "$@" >"$WORK/out" 2>&1 &
    pid=$!
}
on_exit 'end_process "${pid:-}"; end_process "${silent_pid:-}"'

for mode in accepts never-accepts; do
    rm -f "$WORK/runtime/wayland-silent"
    "$SILENT" "$mode" "$WORK/runtime/wayland-silent" &
    silent_pid=$!
    wait_until "$WAIT_LIMIT" test -S "$WORK/runtime/wayland-silent" || fail_now "$mode: no socket"

    # /s with an X display: the clock on X11 once the compositor has had its time.
    started=$(now)
    start s "${run_env[@]}" "$TUMBRA_SCR" /s
    if wait_until "$WAIT_LIMIT" eval '[ -n "$(window_of "$pid")" ] || process_gone "$pid"' &&
        [ -n "$(window_of "$pid")" ]; then
        echo "$mode: the clock showed on X11 after $(elapsed_since "$started")s"
        signal_ends "$pid" "$mode, /s on X11"
    else
        fail "$mode: /s with an X display shows no window on it: $(cat "$WORK/out")"
        end_process "$pid"
    fi
    expect_no_reports "$mode, /s on X11"

    # /s without an X display: ends by itself with 0 and a word of the compositor.
    start s "${no_x_env[@]}" "$TUMBRA_SCR" /s
    EXIT_LIMIT=$WAIT_LIMIT expect_exit "$pid" 0 "$mode, /s without an X display"
    grep -q 'does not answer' "$WORK/out" || fail "$mode: /s says nothing of the compositor: $(cat "$WORK/out")"
    expect_no_reports "$mode, /s without an X display"

    # tumbra-idle: no idle source once the compositor has had its time.
    start idle "${run_env[@]}" "$TUMBRA_IDLE" --timeout 60
    EXIT_LIMIT=$WAIT_LIMIT expect_exit "$pid" 2 "$mode, tumbra-idle"
    grep -q 'XScreenSaver' "$WORK/out" || fail "$mode: tumbra-idle says nothing of the hosts: $(cat "$WORK/out")"

    # SIGTERM while each waits for the compositor.
    for what in "/s" "/s without an X display" "tumbra-idle"; do
        name=Tumbra.scr
        case $what in
            "/s") start s "${run_env[@]}" "$TUMBRA_SCR" /s ;;
            "/s without an X display") start s "${no_x_env[@]}" "$TUMBRA_SCR" /s ;;
            tumbra-idle) start idle "${run_env[@]}" "$TUMBRA_IDLE" --timeout 60 && name=tumbra-idle ;;
        esac
        wait_until "$WAIT_LIMIT" catching "$pid" "$name" || fail "$mode, $what: never catches SIGTERM"
        signal_ends "$pid" "$mode, $what, waiting for the compositor"
        expect_no_reports "$mode, $what, waiting for the compositor"
    done
    end_process "$silent_pid"
    silent_pid=""
done
pid=""
finish
