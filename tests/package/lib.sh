# shellcheck shell=bash disable=SC2034 # the variables are read by the scripts that source it
# Shared helpers of the tests that run the installed package in the real screen-saver hosts.
# Sourced; needs DISPLAY, TUMBRA_TEST_HOST and TUMBRA_GRAB. The hosts run as a normal user:
# XScreenSaver launches no saver while it runs as root, so under root a user is made for them.
. "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    echo "SKIP: no X display (run under scripts/xvfb.sh)"
    exit 77
fi
dpkg-query -W -f='${Status}' tumbra 2>/dev/null | grep -q 'install ok installed' || {
    echo "SKIP: the package tumbra is not installed (the package.install test installs it)"
    exit 77
}

HOST_USER=$(id -un)
MADE_USER=false
MADE_RUNTIME=false
# make_user: the user the hosts run as, and a fresh HOME_DIR for them.
make_user() {
    if [ "$(id -u)" -eq 0 ]; then
        HOST_USER=tumbra-host-test
        if ! id "$HOST_USER" >/dev/null 2>&1; then
            useradd --system --no-create-home --shell /usr/sbin/nologin "$HOST_USER" ||
                { echo "cannot make a user for the hosts" >&2; exit 1; }
            MADE_USER=true
        fi
    fi
    HOME_DIR=$(mktemp -d /tmp/tumbra-host-home.XXXXXX)
    chmod 755 "$HOME_DIR"
    chown -R "$HOST_USER" "$HOME_DIR"
    # The user's runtime folder, as the login manager makes it for a session.
    RUNTIME_DIR=/run/user/$(id -u "$HOST_USER")
    if [ ! -d "$RUNTIME_DIR" ]; then
        if [ "$(id -u)" -ne 0 ]; then
            echo "SKIP: $RUNTIME_DIR does not exist (no login session) and cannot be made"
            exit 77
        fi
        mkdir -p /run/user
        mkdir -m 700 "$RUNTIME_DIR"
        chown "$HOST_USER" "$RUNTIME_DIR"
        MADE_RUNTIME=true
    fi
    # A session as a desktop starts it; the user keeps their configuration in a folder of their
    # choosing, which the settings dialog and every saver must agree on.
    SESSION_ENV=(DISPLAY="$DISPLAY" HOME="$HOME_DIR" XDG_RUNTIME_DIR="$RUNTIME_DIR"
        XDG_CONFIG_HOME="$HOME_DIR/my config" PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8
        USER="$HOST_USER" LOGNAME="$HOST_USER")
}
# start_session_bus: the user's session bus, as a desktop session has one.
BUS_PID=""
start_session_bus() {
    local bus
    bus=$(as_user dbus-daemon --session --fork --print-address=1 --print-pid=1) || return 1
    BUS_PID=$(sed -n 2p <<<"$bus")
    SESSION_ENV+=(DBUS_SESSION_BUS_ADDRESS="$(sed -n 1p <<<"$bus")")
}
remove_user() {
    local p
    [ -n "$BUS_PID" ] && kill "$BUS_PID" 2>/dev/null
    # What the session started on its bus (dconf, the accessibility bus) belongs to the test's
    # user alone.
    if [ "$HOST_USER" = tumbra-host-test ]; then
        for p in $(pgrep -u "$HOST_USER"); do kill "$p" 2>/dev/null; done
        wait_until "$EXIT_LIMIT" eval '[ -z "$(pgrep -u "$HOST_USER")" ]' ||
            for p in $(pgrep -u "$HOST_USER"); do kill -KILL "$p" 2>/dev/null; done
    fi
    [ -n "${HOME_DIR:-}" ] && rm -rf "$HOME_DIR"
    [ "$MADE_RUNTIME" = true ] && rm -rf "$RUNTIME_DIR"
    [ "$MADE_USER" = true ] && userdel "$HOST_USER" 2>/dev/null
    return 0
}

# as_user COMMAND...: runs COMMAND as the hosts' user with the session's environment.
as_user() {
    local run=()
    [ "$(id -un)" = "$HOST_USER" ] || run=(runuser -u "$HOST_USER" --)
    "${run[@]}" env -i "${SESSION_ENV[@]}" "$@"
}

# The user's running savers (other Tumbra processes on the machine are not ours).
saver_pids() { pgrep -u "$HOST_USER" -x Tumbra.scr; }
saver_pid() { saver_pids | head -1; }
kill_savers() {
    local p
    for p in $(saver_pids); do kill -KILL "$p" 2>/dev/null; done
    return 0
}
# The names of a process's environment variables, sorted, on one line.
environment_names() { tr '\0' '\n' <"/proc/$1/environ" 2>/dev/null | sed 's/=.*//' | sort | paste -sd ' '; }
environment_value() { tr '\0' '\n' <"/proc/$1/environ" 2>/dev/null | sed -n "s/^$2=//p"; }

# window_has_clock WINDOW: the window shows more than the black of the first frame.
window_has_clock() {
    local colors
    colors=$("$TUMBRA_TEST_HOST" --colors "$1") || return 1
    set -- $colors
    [ "$2" -ge 3 ]
}

# centre_lit: the middle of the screen is not black. With seconds shown, three drums stand
# there with the seconds drum in the middle; two drums leave a black gap there.
centre_lit() {
    local w h out
    read -r w h < <(xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
    out=$("$TUMBRA_GRAB" "$HOME_DIR/shot.png" "$((w / 2)),$((h / 2))" 2>/dev/null) || return 1
    [ -n "$out" ] && [ "${out##* }" != 000000 ]
}

SYSTEM_SETTINGS=/usr/libexec/tumbra/Tumbra.ini
USER_SETTINGS_DIR() { echo "$HOME_DIR/my config/tumbra"; }

# save_seconds_from_menu: opens "Tumbra Settings" as the desktop's menu starts it (the entry's
# Exec line, in the user's session), switches "Show seconds" on and presses Enter. True when
# the user's own settings file then holds the seconds flag and the system's file is untouched.
save_seconds_from_menu() {
    local entry=/usr/share/applications/tumbra-settings.desktop exec_line window pid before
    local X Y WIDTH HEIGHT SCREEN
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    before=$(md5sum <"$SYSTEM_SETTINGS")
    # shellcheck disable=SC2086 # the Exec line is split into words as the menu splits it
    as_user $exec_line >"$HOME_DIR/dialog.log" 2>&1 &
    pid=$!
    window=$(timeout "$WAIT_LIMIT" xdotool search --sync --onlyvisible --name '^About Tumbra XE$' |
        head -n 1)
    if [ -z "$window" ]; then
        fail "the settings entry opened no dialog: $(cat "$HOME_DIR/dialog.log")"
        kill "$pid" 2>/dev/null
        return 1
    fi
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # "Show seconds" lies in Panel2 (8, 247) at (169, 15): a click inside its box and text. Then
    # a click on OK (160, 431, 89 x 26): under a GNOME-like desktop (MATE) Qt lets Enter press
    # the focused check box instead of the default button.
    xdotool mousemove --sync $((X + 8 + 169 + 30)) $((Y + 247 + 15 + 8)) click 1
    xdotool mousemove --sync $((X + 160 + 44)) $((Y + 431 + 13)) click 1
    if ! wait_until "$WAIT_LIMIT" eval '! kill -0 '"$pid"' 2>/dev/null'; then
        fail "OK did not save and close the dialog (is there no settings file of the user's own yet?)"
        xdotool search --onlyvisible --name 'Tumbra' 2>/dev/null | while read -r w; do
            echo "  window: $(xdotool getwindowname "$w")" >&2
        done
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        kill_savers
        return 1
    fi
    [ "$(md5sum <"$SYSTEM_SETTINGS")" = "$before" ] || fail "the dialog changed $SYSTEM_SETTINGS"
    local own
    own=$(USER_SETTINGS_DIR)/Tumbra.ini
    if [ ! -f "$own" ]; then
        fail "OK saved no settings file of the user's own ($own): $(ls -la "$(USER_SETTINGS_DIR)" 2>&1)"
        return 1
    fi
    if [ "$(od -An -tx1 -j1 -N1 "$own" | tr -d ' ')" != 01 ]; then
        fail "the user's settings file does not hold the seconds flag: $(od -An -tx1 "$own" | head -2)"
        return 1
    fi
    echo "OK in the dialog saved the user's own file $own"
}
