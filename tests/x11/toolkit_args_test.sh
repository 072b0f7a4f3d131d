#!/usr/bin/env bash
# The command line is Tumbra's alone and Tumbra is an X11 program: arguments after the mode,
# Qt's own options among them, change nothing, and neither does a platform that the environment
# asks Qt for. Each time the full-screen clock covers the X screen and SIGTERM ends it with exit
# code 0.
# Needs DISPLAY and TUMBRA_SCR; exits 77 without a display.
. "$(dirname "$0")/../lib.sh"
require_display

make_work args
mkdir -p "$WORK/config"
read -r screen_w screen_h < <(screen_size)

covers_screen() {
    local id
    id=$(full_screen_window)
    [ -n "$id" ] && [ "$(geometry_of "$id")" = "${screen_w}x${screen_h}+0+0" ]
}

# full_screen WHAT [VAR=VALUE...] -- ARG...
full_screen() {
    local what=$1 pid
    shift
    local -a vars=()
    while [ "$1" != -- ]; do
        vars+=("$1")
        shift
    done
    shift
    env XDG_CONFIG_HOME="$WORK/config" "${vars[@]}" "$TUMBRA_SCR" /s "$@" >"$WORK/out" 2>&1 &
    pid=$!
    if ! wait_until "$WAIT_LIMIT" covers_screen; then
        fail "$what: no full-screen window on the X screen: $(cat "$WORK/out")"
    fi
    kill -TERM "$pid" 2>/dev/null
    expect_exit "$pid" 0 "$what"
}

full_screen "a window geometry for Qt" -- -qwindowgeometry 200x100+50+50
full_screen "another display for Qt" -- -display :4711
full_screen "another platform for Qt" -- -platform offscreen
full_screen "QT_QPA_PLATFORM=offscreen" QT_QPA_PLATFORM=offscreen --
full_screen "QT_QPA_PLATFORM=wayland" QT_QPA_PLATFORM=wayland --
finish
