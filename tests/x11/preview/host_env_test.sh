#!/usr/bin/env bash
# The first run after installing, and the saver under the environment the hosts really pass.
# A user whose session sets XDG_CONFIG_HOME opens "Tumbra Settings" (tumbra --setup) with no
# settings file of their own: one is made before the dialog shows, so that the first "OK" saves.
# Then the saver is started as mate-screensaver starts it, with only HOME, DISPLAY, PATH, LANG
# (and the bus address) and XSCREENSAVER_WINDOW: it shows the settings the dialog saved, and says
# nothing on the terminal.
. "$(dirname "$0")/../../lib.sh"
install_tumbra

uid=$(id -u)
runtime=/run/user/$uid
home="$PREFIX/home of the user"
xdg="$home/my config"
mkdir -p "$home"
# A desktop session has its runtime folder; a bare CI machine may not, and root can make the one
# a session would have.
if [ ! -d "$runtime" ] && [ "$uid" -eq 0 ] && [ -d /run/user ]; then
    mkdir -m 0700 "$runtime" && on_exit 'rm -rf "$runtime"'
fi
session_env=(env -i HOME="$home" DISPLAY="$DISPLAY" PATH="$PATH" LANG=C.UTF-8
    ${DBUS_SESSION_BUS_ADDRESS:+DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS"}
    ${TUMBRA_PRELOAD:+LD_PRELOAD="$TUMBRA_PRELOAD"}
    ${TUMBRA_PRELOAD:+ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}verify_asan_link_order=0"}
    ${TUMBRA_PRELOAD:+${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"}})

# The settings from the menu, in the user's session.
"${session_env[@]}" XDG_CONFIG_HOME="$xdg" XDG_RUNTIME_DIR="$runtime" "$LAUNCHER" --setup \
    >"$PREFIX/dialog.out" 2>&1 &
pid=$!
wait_until "$WAIT_LIMIT" has_dialog || fail "no dialog: $(cat "$PREFIX/dialog.out")"
settings=$xdg/tumbra/Tumbra.ini
[ -f "$settings" ] || fail "no settings file of the user's own before the dialog"
has_error_box && fail "an error box when the dialog opened"
window=$(dialog_window)
# "Show seconds", then OK.
click_show_seconds "$window"
xdotool windowfocus --sync "$window" key Return
expect_exit "$pid" 0 "the dialog"
has_error_box && fail "OK failed: $(cat "$PREFIX/dialog.out")"
[ "$(od -An -tx1 -N2 "$settings" 2>/dev/null | tr -d ' ')" = 0001 ] ||
    fail "the dialog did not save into $settings"

# The saver as mate-screensaver starts it: no XDG_CONFIG_HOME, no XDG_RUNTIME_DIR.
start_host 640 480
"${session_env[@]}" XSCREENSAVER_WINDOW="$HOST_ID" "$LAUNCHER" --root \
    >"$PREFIX/saver.out" 2>"$PREFIX/saver.err" &
pid=$!
wait_until "$WAIT_LIMIT" child_is "$HOST_ID" "640x480+0+0" || fail "no preview in the host"
# Three drums, as saved: the frames of the middle and the right drum where two drums leave a gap.
read -r hx hy < <(xwininfo -id "$HOST_ID" |
    awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4} END{print x, y}')
point() { awk -v x="$hx" -v y="$hy" -v a="$1" -v b="$2" \
    'BEGIN { k = 480 / 10.5; printf "%d,%d", x + 320 + a * k, y + 240 - b * k }'; }
expected="$(point 0 2.8) 1e1e1e
$(point 4.5 2.8) 1e1e1e
$(point 0 3.2) 000000"
# shellcheck disable=SC2046 # the points are separate arguments
shows_seconds() {
    [ "$("$TUMBRA_GRAB" "$PREFIX/shot.png" $(cut -d' ' -f1 <<<"$expected"))" = "$expected" ]
}
# shellcheck disable=SC2046 # the points are separate arguments
wait_until "$WAIT_LIMIT" shows_seconds ||
    fail "the saver does not show the saved settings: $("$TUMBRA_GRAB" "$PREFIX/shot.png" \
        $(cut -d' ' -f1 <<<"$expected") | paste -sd ' ')"
kill -TERM "$pid"
expect_exit "$pid" 0 "the saver"
stop_host
if [ -d "$runtime" ]; then
    [ -s "$PREFIX/saver.err" ] && fail "the saver wrote to stderr: $(cat "$PREFIX/saver.err")"
else
    echo "SKIPPED: no $runtime here, so the toolkit's warning about it is not checked"
fi
finish
