#!/usr/bin/env bash
# Windows that go away under the program end it at once with exit code 0:
# - the settings dialog's window, and the preview's window of its own (after a bad id),
#   destroyed by another client (as a window manager's kill or `xdotool windowclose` does);
# - the X server itself going away, in each mode (on a private server this script starts).
# (saver_test.sh covers the full-screen window; preview/host_race_test.sh the host's end.)
# Needs DISPLAY, TUMBRA_SCR and TUMBRA_TEST_HOST; exits 77 without a display.
. "$(dirname "$0")/../lib.sh"
require_display

make_work window-gone
xvfb=""
on_exit 'if [ -n "$xvfb" ]; then kill -KILL "$xvfb" 2>/dev/null; fi'
export XDG_CONFIG_HOME=$WORK/config

# The dialog's window.
"$TUMBRA_SCR" >"$WORK/out" 2>&1 &
pid=$!
wait_until "$WAIT_LIMIT" mode_shows dialog "$pid" || fail "dialog: no window"
xdotool windowclose "$(window_of "$pid")"
expect_exit "$pid" 0 "dialog window destroyed"
expect_no_reports "dialog window destroyed"

# The preview's window of its own.
"$TUMBRA_SCR" /p not-a-window >"$WORK/out" 2>&1 &
pid=$!
if wait_until "$WAIT_LIMIT" has_error_box; then
    xdotool windowfocus --sync "$(error_box)" key Return
fi
wait_until "$WAIT_LIMIT" eval '[ -n "$(toplevel_named "$PREVIEW_TITLE")" ]' ||
    fail "preview: no window"
window=$(toplevel_named "$PREVIEW_TITLE")
xdotool windowclose "${window%% *}"
expect_exit "$pid" 0 "preview window destroyed"
expect_no_reports "preview window destroyed"

# The X server goes away while each mode runs.
for mode in saver preview dialog; do
    what="$mode, X server gone"
    exec {display_fd}>"$WORK/display"
    Xvfb -displayfd "$display_fd" -screen 0 800x600x24 -noreset -nolisten tcp +extension GLX \
        >"$WORK/xvfb.log" 2>&1 &
    xvfb=$!
    exec {display_fd}>&-
    wait_until "$WAIT_LIMIT" eval '[ -s "$WORK/display" ]' || { fail "$what: no server"; continue; }
    own=:$(head -1 "$WORK/display")
    wait_until "$WAIT_LIMIT" env DISPLAY="$own" xdpyinfo >/dev/null 2>&1
    [ "$mode" = preview ] && DISPLAY=$own start_host 300 200
    mode_args "$mode" "${HOST_ID:-}"
    DISPLAY=$own "$TUMBRA_SCR" "${ARGS[@]}" >"$WORK/out" 2>&1 &
    pid=$!
    DISPLAY=$own wait_until "$WAIT_LIMIT" eval '[ -n "$(window_of "$pid")" ]' || fail "$what: no window"
    sleep 0.5 # a few frames
    kill -KILL "$xvfb"
    wait "$xvfb" 2>/dev/null
    xvfb=""
    expect_exit "$pid" 0 "$what"
    expect_no_reports "$what"
    stop_host
    rm -f "$WORK/display"
done
finish
