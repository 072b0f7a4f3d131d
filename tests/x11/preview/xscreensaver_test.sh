#!/usr/bin/env bash
# XScreenSaver's daemon runs the installed Tumbra on its own window: the clock draws there, and
# when the daemon ends the saver (SIGTERM) Tumbra goes. The daemon launches nothing while it runs
# as root, so under root it runs as a user made for the test.
. "$(dirname "$0")/lib.sh"

command -v xscreensaver >/dev/null && command -v xscreensaver-command >/dev/null || {
    echo "SKIP: XScreenSaver is not installed"
    exit 77
}
install_tumbra
chmod 755 "$PREFIX"

user=$(id -un)
made_user=false
if [ "$(id -u)" -eq 0 ]; then
    user=tumbra-xss-test
    if ! id "$user" >/dev/null 2>&1; then
        useradd --system --no-create-home --shell /usr/sbin/nologin "$user" ||
            { echo "cannot make a user for the daemon" >&2; exit 1; }
        made_user=true
    fi
fi
home=$(mktemp -d /tmp/tumbra-xss.XXXXXX)
mkdir -m 700 "$home/runtime"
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
chown -R "$user" "$home"
daemon_pid=""
cleanup() {
    as_user xscreensaver-command -exit >/dev/null 2>&1
    [ -n "$daemon_pid" ] && kill "$daemon_pid" 2>/dev/null && wait "$daemon_pid" 2>/dev/null
    pkill -KILL -u "$user" -x Tumbra.scr 2>/dev/null
    rm -rf "$PREFIX" "$home"
    [ "$made_user" = true ] && userdel "$user" 2>/dev/null
}
trap cleanup EXIT

as_user() {
    local run=()
    [ "$(id -un)" = "$user" ] || run=(runuser -u "$user" --)
    "${run[@]}" env -i DISPLAY="$DISPLAY" HOME="$home" XDG_RUNTIME_DIR="$home/runtime" \
        PATH=/usr/bin:/bin LIBGL_ALWAYS_SOFTWARE=1 "$@"
}

as_user xscreensaver --no-splash --verbose >"$home/daemon.log" 2>&1 &
daemon_pid=$!
wait_until "$WAIT_LIMIT" as_user xscreensaver-command -time >/dev/null 2>&1 ||
    { cat "$home/daemon.log" >&2; fail "the daemon did not start"; finish; }
as_user xscreensaver-command -activate >/dev/null

saver_pid() { pgrep -u "$user" -x Tumbra.scr | head -1; }
wait_until "$WAIT_LIMIT" eval '[ -n "$(saver_pid)" ]' ||
    { cat "$home/daemon.log" >&2; fail "XScreenSaver did not run Tumbra"; finish; }
pid=$(saver_pid)
args=$(arguments_of "$pid" | paste -sd ' ')
echo "XScreenSaver runs: Tumbra.scr $args"
case $args in "/p "*) ;; *) fail "Tumbra runs with '$args', not as a preview" ;; esac
window=${args#/p }

# The clock draws on the daemon's window: black alone is only the first frame.
clock_drawn() {
    colors=$("$TUMBRA_TEST_HOST" --colors "$window")
    set -- $colors
    [ "$2" -ge 3 ]
}
wait_until "$WAIT_LIMIT" clock_drawn || fail "no clock on XScreenSaver's window: $colors"

as_user xscreensaver-command -deactivate >/dev/null
start=$(now)
if wait_until "$EXIT_LIMIT" eval '! kill -0 '"$pid"' 2>/dev/null'; then
    echo "Tumbra ended $(elapsed_since "$start")s after the daemon was told to stop it"
else
    fail "Tumbra still runs after the daemon ended the saver"
fi
grep -iE "tumbra|pid $pid" "$home/daemon.log" | tail -5
finish
