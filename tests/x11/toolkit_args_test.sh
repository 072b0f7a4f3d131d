#!/usr/bin/env bash
# The command line is Tumbra's alone and Tumbra is an X11 program: arguments after the mode,
# Qt's own options among them, change nothing, and neither does a platform that the environment
# asks Qt for. Each time the full-screen clock covers the X screen and SIGTERM ends it with exit
# code 0.
# Needs DISPLAY and TUMBRA_SCR; exits 77 without a display.
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    echo "No X display: run under scripts/xvfb.sh." >&2
    exit 77
fi
. "$(dirname "$0")/../lib.sh"

work=$(mktemp -d /tmp/tumbra-args.XXXXXX)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}verify_asan_link_order=0"
mkdir -p "$work/config"
read -r screen_w screen_h < <(xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')

covers_screen() {
    local id
    id=$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -1)
    [ -n "$id" ] && [ "$(first_geometry "$id")" = "${screen_w}x${screen_h}+0+0" ]
}
first_geometry() {
    xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4}
        /Width:/{w=$2} /Height:/{h=$2} END{printf "%sx%s+%s+%s", w, h, x, y}'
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
    env XDG_CONFIG_HOME="$work/config" "${vars[@]}" "$TUMBRA_SCR" /s "$@" >"$work/out" 2>&1 &
    pid=$!
    if ! wait_until "$WAIT_LIMIT" covers_screen; then
        fail "$what: no full-screen window on the X screen: $(cat "$work/out")"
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
