#!/usr/bin/env bash
# The installed package in mate-screensaver, under a private D-Bus session as a MATE session
# has one: the theme list finds Tumbra's desktop entry with no step of the user's; the
# preferences' preview pane and the full-screen run draw the clock; the saver, started with the
# few variables MATE passes it, reads the settings that "Tumbra Settings" saved in the user's
# session and starts without warnings; a key ends the full-screen run.
. "$(dirname "$0")/lib.sh"

if ! command -v mate-screensaver >/dev/null || ! command -v dbus-daemon >/dev/null; then
    echo "SKIP: mate-screensaver or dbus is not installed"
    exit 77
fi
make_user
SESSION_ENV+=(XDG_CURRENT_DESKTOP=MATE)
daemon_pid=""
stop_daemon() {
    if [ -n "$daemon_pid" ]; then
        as_user mate-screensaver-command --exit >/dev/null 2>&1
        kill "$daemon_pid" 2>/dev/null && wait "$daemon_pid" 2>/dev/null
    fi
    kill_savers
}
on_exit stop_daemon

start_session_bus || { fail "cannot start a session bus"; finish; }

saved=false
save_seconds_from_menu && saved=true

# The user chooses Tumbra in the preferences; no locking, so that a key ends the saver.
as_user gsettings set org.mate.screensaver mode single
as_user gsettings set org.mate.screensaver themes "['screensavers-tumbra']"
as_user gsettings set org.mate.screensaver lock-enabled false
[ "$(as_user gsettings get org.mate.screensaver themes)" = "['screensavers-tumbra']" ] ||
    fail "the theme was not stored"

# The preferences' preview pane.
check_preview_pane mate-screensaver-preferences "the preferences" "is its theme missing from the list?"
kill_savers

# The full-screen run.
as_user mate-screensaver --no-daemon --debug >"$HOME_DIR/daemon.log" 2>&1 &
daemon_pid=$!
wait_until "$WAIT_LIMIT" as_user mate-screensaver-command --query >/dev/null 2>&1 ||
    { tail -20 "$HOME_DIR/daemon.log" >&2; fail "mate-screensaver did not start"; finish; }
as_user mate-screensaver-command --activate >/dev/null
if ! wait_until "$WAIT_LIMIT" has_saver; then
    grep -i 'job\|theme' "$HOME_DIR/daemon.log" | tail -20 >&2
    fail "mate-screensaver did not run Tumbra"
    finish
fi
find_saver mate-screensaver
wait_until "$WAIT_LIMIT" window_has_clock "$SAVER_WINDOW" || fail "no clock on mate-screensaver's window"
if [ "$saved" = true ]; then
    wait_until "$WAIT_LIMIT" centre_lit ||
        fail "under mate-screensaver's environment the saver does not show the seconds saved in the dialog"
fi

expect_ended_by "$SAVER_PID" "a key" xdotool key space
state=$(as_user mate-screensaver-command --query)
grep -q 'is inactive' <<<"$state" || fail "the screen saver is still active: $state"
# mate-screensaver logs what its savers print.
if grep -n 'command output:' "$HOME_DIR/daemon.log" >&2; then
    fail "Tumbra printed warnings under mate-screensaver"
fi
finish
