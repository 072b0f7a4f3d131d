#!/usr/bin/env bash
# The installed package in XScreenSaver, as a new user meets it: "Tumbra Settings" from the menu
# saves the user's own settings; tumbra-xscreensaver-add makes ~/.xscreensaver while the daemon
# runs, and the running daemon takes it without a restart; the daemon then runs Tumbra on its
# window with the session's environment, the clock shows the saved settings, and a key ends it;
# the preview pane of xscreensaver-settings draws the clock.
. "$(dirname "$0")/lib.sh"

if ! command -v xscreensaver >/dev/null || ! command -v xscreensaver-command >/dev/null; then
    echo "SKIP: XScreenSaver is not installed"
    exit 77
fi
make_user
start_session_bus || { fail "cannot start a session bus"; finish; }

# The user's settings, saved from the menu before anything else.
saved=false
save_seconds_from_menu && saved=true

# XScreenSaver without a ~/.xscreensaver: its defaults, as for every new user.
start_xscreensaver "$HOME_DIR/daemon.log" ||
    { cat "$HOME_DIR/daemon.log" >&2; fail "the daemon did not start"; finish; }

out=$(as_user tumbra-xscreensaver-add 2>&1) || fail "tumbra-xscreensaver-add failed: $out"
echo "$out"
number=$(sed -n 's/.*(number \([0-9]*\)).*/\1/p' <<<"$out" | head -1)
[ -n "$number" ] || { fail "tumbra-xscreensaver-add named no number"; finish; }
[ -f "$HOME_DIR/.xscreensaver" ] || fail "no ~/.xscreensaver was made"

# The user picks it: the daemon, started before the file existed, runs entry NUMBER.
as_user xscreensaver-command -select "$number" >/dev/null
if ! wait_until "$WAIT_LIMIT" has_saver; then
    tail -20 "$HOME_DIR/daemon.log" >&2
    fail "XScreenSaver did not run Tumbra as entry $number of the new ~/.xscreensaver"
    finish
fi
find_saver XScreenSaver
[ "$(environment_value "$SAVER_PID" XSCREENSAVER_WINDOW)" = "$SAVER_WINDOW" ] ||
    fail "XSCREENSAVER_WINDOW is not the window Tumbra draws on"

wait_until "$WAIT_LIMIT" window_has_clock "$SAVER_WINDOW" || fail "no clock on XScreenSaver's window"
if [ "$saved" = true ]; then
    wait_until "$WAIT_LIMIT" centre_lit || fail "the saver does not show the seconds saved in the dialog"
fi

# A key ends it; the daemon stays.
expect_ended_by "$SAVER_PID" "a key" xdotool key space
kill -0 "$DAEMON_PID" 2>/dev/null || fail "the daemon ended with the saver"

# The preview pane of xscreensaver-settings, with Tumbra chosen in the list (which stores these
# two settings).
printf 'mode:\tone\nselected:\t%d\n' $((number - 1)) >>"$HOME_DIR/.xscreensaver"
check_preview_pane xscreensaver-settings xscreensaver-settings
if grep -n 'XDG_RUNTIME_DIR\|QStandardPaths' "$HOME_DIR/daemon.log" >&2; then
    fail "Tumbra warned at start under XScreenSaver"
fi
finish
