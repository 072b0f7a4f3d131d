#!/usr/bin/env bash
# Windows that go away under the program end it at once with exit code 0:
# - the settings dialog's window, and the preview's window of its own (after a bad id),
#   destroyed by another client (as a window manager's kill or `xdotool windowclose` does);
# - the X server itself going away, in each mode (on a private server this script starts).
# (saver_test.sh covers the full-screen window; preview/host_race_test.sh the host's end.)
# Needs DISPLAY, TUMBRA_SCR and TUMBRA_TEST_HOST; exits 77 without a display.
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    echo "No X display: run under scripts/xvfb.sh." >&2
    exit 77
fi
. "$(dirname "$0")/../lib.sh"

work=$(mktemp -d /tmp/tumbra-window-gone.XXXXXX)
xvfb=""
cleanup() {
    stop_host
    [ -n "$xvfb" ] && kill -KILL "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config

no_reports() {
    if grep -E 'Sanitizer|runtime error' "$work/out" >/dev/null; then
        fail "$1: $(cat "$work/out")"
    fi
}

# The dialog's window.
"$TUMBRA_SCR" >"$work/out" 2>&1 &
pid=$!
wait_until "$WAIT_LIMIT" eval '[ -n "$(xdotool search --onlyvisible --pid $pid 2>/dev/null)" ]' ||
    fail "dialog: no window"
xdotool windowclose "$(xdotool search --onlyvisible --pid "$pid" | head -1)"
expect_exit "$pid" 0 "dialog window destroyed"
no_reports "dialog window destroyed"

# The preview's window of its own.
"$TUMBRA_SCR" /p not-a-window >"$work/out" 2>&1 &
pid=$!
if wait_until "$WAIT_LIMIT" has_error_box; then
    xdotool windowfocus --sync "$(error_box)" key Return
fi
wait_until "$WAIT_LIMIT" eval '[ -n "$(toplevel_named Form2)" ]' || fail "preview: no window"
window=$(toplevel_named Form2)
xdotool windowclose "${window%% *}"
expect_exit "$pid" 0 "preview window destroyed"
no_reports "preview window destroyed"

# The X server goes away while each mode runs.
for mode in saver preview dialog; do
    what="$mode, X server gone"
    exec {display_fd}>"$work/display"
    Xvfb -displayfd "$display_fd" -screen 0 800x600x24 -noreset -nolisten tcp +extension GLX \
        >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    exec {display_fd}>&-
    wait_until "$WAIT_LIMIT" eval '[ -s "$work/display" ]' || { fail "$what: no server"; continue; }
    own=:$(head -1 "$work/display")
    wait_until "$WAIT_LIMIT" env DISPLAY="$own" xdpyinfo >/dev/null 2>&1
    case $mode in
        saver) args=(/s) ;;
        preview)
            DISPLAY=$own start_host 300 200
            args=(/p "$HOST_ID")
            ;;
        dialog) args=() ;;
    esac
    DISPLAY=$own "$TUMBRA_SCR" "${args[@]}" >"$work/out" 2>&1 &
    pid=$!
    wait_until "$WAIT_LIMIT" eval \
        '[ -n "$(DISPLAY=$own xdotool search --onlyvisible --pid $pid 2>/dev/null)" ]' ||
        fail "$what: no window"
    sleep 0.5 # a few frames
    kill -KILL "$xvfb"
    wait "$xvfb" 2>/dev/null
    xvfb=""
    expect_exit "$pid" 0 "$what"
    no_reports "$what"
    stop_host
    rm -f "$work/display"
done
finish
