#!/usr/bin/env bash
# XScreenSaver's daemon runs the installed Tumbra on its own window: the clock draws there, and
# when the daemon ends the saver (SIGTERM) Tumbra goes. The daemon launches nothing while it runs
# as root, so under root it runs as a user made for the test.
. "$(dirname "$0")/../../lib.sh"

if ! command -v xscreensaver >/dev/null || ! command -v xscreensaver-command >/dev/null; then
    echo "SKIP: XScreenSaver is not installed"
    exit 77
fi
install_tumbra
chmod 755 "$PREFIX"

use_host_user tumbra-xss-test
make_work xss
home=$WORK
mkdir -m 700 "$home/runtime"
# shellcheck disable=SC2034 # the environment as_user gives the daemon
SESSION_ENV=(DISPLAY="$DISPLAY" HOME="$home" XDG_RUNTIME_DIR="$home/runtime" PATH=/usr/bin:/bin
    LIBGL_ALWAYS_SOFTWARE=1)
cat >"$home/.xscreensaver" <<CONFIG
mode:		one
selected:	0
lock:		False
splash:		False
fade:		False
unfade:		False
timeout:	0:30:00
programs:	GL: $LAUNCHER --root \\n
CONFIG
chown -R "$HOST_USER" "$home"

start_xscreensaver "$home/daemon.log" ||
    { cat "$home/daemon.log" >&2; fail "the daemon did not start"; finish; }
as_user xscreensaver-command -activate >/dev/null

wait_until "$WAIT_LIMIT" has_saver ||
    { cat "$home/daemon.log" >&2; fail "XScreenSaver did not run Tumbra"; finish; }
find_saver XScreenSaver

# The clock draws on the daemon's window: black alone is only the first frame.
wait_until "$WAIT_LIMIT" window_has_clock "$SAVER_WINDOW" || fail "no clock on XScreenSaver's window"

# The daemon, told to stop the saver, sends it SIGTERM in its own time (a loaded machine slows
# it down): Tumbra's time to end is counted from the daemon's note of the kill.
as_user xscreensaver-command -deactivate >/dev/null
daemon_killed() { grep -q "killing pid" "$home/daemon.log"; }
wait_until "$WAIT_LIMIT" daemon_killed || fail "the daemon did not stop the saver"
expect_ended_by "$SAVER_PID" "the daemon stopped it" true
grep -iE "tumbra|pid $SAVER_PID" "$home/daemon.log" | tail -5
finish
