#!/usr/bin/env bash
# The built program in each mode on a display that cannot give it a GL surface (depth 8, 16-bit
# colour only): it shows its "Error" box and, after OK, ends with exit code 0; never a crash. On
# a palette display (fewer than 15 bits a pixel), where the toolkit paints nothing into its
# windows, the box's text also goes to the terminal. With TUMBRA_EXPECT=clock (a server without
# GLX, where the toolkit draws through EGL) each mode shows its window and clock instead, and
# SIGTERM ends it with 0.
# Usage: display_depth_test.sh   (on a server of its own: see tests/x11/CMakeLists.txt)
. "$(dirname "$0")/../lib.sh"
require_display
make_work depth
export XDG_CONFIG_HOME="$WORK/config"
xset r off

depth=$(xdpyinfo | awk '/depth of root window:/ { print $5 }')
error_window() { xdotool search --name "^$GL_ERROR_TITLE\$" 2>/dev/null | head -1; }
has_error_window() { [ -n "$(error_window)" ]; }

for mode in saver preview dialog; do
    [ "$mode" = preview ] && start_host 320 240
    mode_args "$mode" "${HOST_ID:-}"
    "$TUMBRA_SCR" "${ARGS[@]}" >"$WORK/out" 2>&1 &
    pid=$!
    what="$mode on a display of depth $depth"
    if [ "${TUMBRA_EXPECT:-box}" = clock ]; then
        wait_until "$WAIT_LIMIT" mode_shows "$mode" "$pid" 320x240 ||
            fail "$what: no window: $(cat "$WORK/out")"
        [ "$mode" != preview ] || wait_until "$WAIT_LIMIT" host_shows_clock ||
            fail "$what: no clock in the host: $HOST_ANSWER"
        has_error_window && fail "$what: an error box: $(cat "$WORK/out")"
        kill -TERM "$pid"
    elif wait_until "$WAIT_LIMIT" has_error_window; then
        xdotool windowfocus --sync "$(error_window)" key Return
    else
        fail "$what: no error box: $(cat "$WORK/out")"
        kill -TERM "$pid" 2>/dev/null
    fi
    expect_exit "$pid" 0 "$what"
    if [ "$depth" -lt 15 ] && ! grep -q '^Error: -> SetPixelFormat <-$' "$WORK/out"; then
        fail "$what: the box's text is not on the terminal: $(cat "$WORK/out")"
    fi
    expect_no_reports "$what"
    [ "$mode" = preview ] && stop_host
done
expect_no_orphans "every mode"
finish
