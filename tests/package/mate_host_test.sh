#!/usr/bin/env bash
# The installed package in mate-screensaver, under a private D-Bus session as a MATE session
# has one: the theme list finds Tumbra's desktop entry with no step of the user's; the
# preferences' preview pane and the full-screen run draw the clock; the saver, started with the
# few variables MATE passes it, reads the settings that "Tumbra Settings" saved in the user's
# session and starts without warnings; a key ends the full-screen run.
. "$(dirname "$0")/lib.sh"

command -v mate-screensaver >/dev/null && command -v dbus-daemon >/dev/null || {
    echo "SKIP: mate-screensaver or dbus is not installed"
    exit 77
}
make_user
SESSION_ENV+=(XDG_CURRENT_DESKTOP=MATE)
daemon_pid=""
prefs_pid=""
cleanup() {
    [ -n "$prefs_pid" ] && kill "$prefs_pid" 2>/dev/null
    [ -n "$daemon_pid" ] && as_user mate-screensaver-command --exit >/dev/null 2>&1
    [ -n "$daemon_pid" ] && kill "$daemon_pid" 2>/dev/null && wait "$daemon_pid" 2>/dev/null
    kill_savers
    remove_user
}
trap cleanup EXIT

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
as_user mate-screensaver-preferences >"$HOME_DIR/prefs.log" 2>&1 &
prefs_pid=$!
if wait_until "$WAIT_LIMIT" eval '[ -n "$(saver_pid)" ]'; then
    pid=$(saver_pid)
    args=$(arguments_of "$pid" | paste -sd ' ')
    echo "The preview pane runs: Tumbra.scr $args"
    case $args in "/p "*) ;; *) fail "the preview runs Tumbra with '$args'" ;; esac
    wait_until "$WAIT_LIMIT" window_has_clock "${args#/p }" || fail "no clock in the preview pane"
else
    tail -20 "$HOME_DIR/prefs.log" >&2
    fail "the preferences did not preview Tumbra (is its theme missing from the list?)"
fi
# The preferences end (the process itself, not the runuser in front of it): the preview goes.
for p in $(pgrep -u "$HOST_USER" -f '^mate-screensaver-preferences'); do kill "$p"; done
wait "$prefs_pid" 2>/dev/null
prefs_pid=""
wait_until "$EXIT_LIMIT" eval '[ -z "$(saver_pids)" ]' || fail "the preview outlived the preferences"
kill_savers

# The full-screen run.
as_user mate-screensaver --no-daemon --debug >"$HOME_DIR/daemon.log" 2>&1 &
daemon_pid=$!
wait_until "$WAIT_LIMIT" as_user mate-screensaver-command --query >/dev/null 2>&1 ||
    { tail -20 "$HOME_DIR/daemon.log" >&2; fail "mate-screensaver did not start"; finish; }
as_user mate-screensaver-command --activate >/dev/null
if ! wait_until "$WAIT_LIMIT" eval '[ -n "$(saver_pid)" ]'; then
    grep -i 'job\|theme' "$HOME_DIR/daemon.log" | tail -20 >&2
    fail "mate-screensaver did not run Tumbra"
    finish
fi
pid=$(saver_pid)
args=$(arguments_of "$pid" | paste -sd ' ')
echo "mate-screensaver runs: Tumbra.scr $args"
echo "with the environment: $(environment_names "$pid")"
case $args in "/p "*) ;; *) fail "Tumbra runs with '$args', not on the host's window" ;; esac
window=${args#/p }
wait_until "$WAIT_LIMIT" window_has_clock "$window" || fail "no clock on mate-screensaver's window"
if [ "$saved" = true ]; then
    wait_until "$WAIT_LIMIT" centre_lit ||
        fail "under mate-screensaver's environment the saver does not show the seconds saved in the dialog"
fi

start=$(now)
xdotool key space
if wait_until "$EXIT_LIMIT" eval '! kill -0 '"$pid"' 2>/dev/null'; then
    echo "Tumbra ended $(elapsed_since "$start")s after the key"
else
    fail "Tumbra still runs after a key"
fi
state=$(as_user mate-screensaver-command --query)
grep -q 'is inactive' <<<"$state" || fail "the screen saver is still active: $state"
# mate-screensaver logs what its savers print.
if grep -n 'command output:' "$HOME_DIR/daemon.log" >&2; then
    fail "Tumbra printed warnings under mate-screensaver"
fi
finish
