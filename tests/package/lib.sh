# shellcheck shell=bash disable=SC2034 # the variables are read by the scripts that source it
# Shared helpers of the tests that run the installed package in the real screen-saver hosts.
# Sourced; needs DISPLAY, TUMBRA_TEST_HOST and TUMBRA_GRAB. The hosts run as a normal user:
# XScreenSaver launches no saver while it runs as root, so under root a user is made for them.
. "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

require_display
dpkg-query -W -f='${Status}' tumbra 2>/dev/null | grep -q 'install ok installed' || {
    echo "SKIP: the package tumbra is not installed (the package.install test installs it)"
    exit 77
}

MADE_RUNTIME=false
# make_user: the user the hosts run as, and a fresh HOME_DIR for them; both go at exit.
make_user() {
    use_host_user tumbra-host-test
    on_exit remove_user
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
    return 0
}

# environment_value PID NAME: the value of a variable in a process's environment.
environment_value() { tr '\0' '\n' <"/proc/$1/environ" 2>/dev/null | sed -n "s/^$2=//p"; }

# centre_lit: the middle of the screen is not black. With seconds shown, three drums stand
# there with the seconds drum in the middle; two drums leave a black gap there.
centre_lit() {
    local w h out
    read -r w h < <(screen_size)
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
    local WINDOW X Y WIDTH HEIGHT SCREEN
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    before=$(md5sum <"$SYSTEM_SETTINGS")
    # shellcheck disable=SC2086 # the Exec line is split into words as the menu splits it
    as_user $exec_line >"$HOME_DIR/dialog.log" 2>&1 &
    pid=$!
    window=$(timeout "$WAIT_LIMIT" xdotool search --sync --onlyvisible --name "^$DIALOG_TITLE\$" |
        head -n 1)
    if [ -z "$window" ]; then
        fail "the settings entry opened no dialog: $(cat "$HOME_DIR/dialog.log")"
        kill "$pid" 2>/dev/null
        return 1
    fi
    # "Show seconds", then a click on OK (160, 431, 89 x 26): under a GNOME-like desktop (MATE)
    # Qt lets Enter press the focused check box instead of the default button.
    click_show_seconds "$window"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove --sync $((X + 160 + 44)) $((Y + 431 + 13)) click 1
    if ! wait_until "$WAIT_LIMIT" process_gone "$pid"; then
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

# check_preview_pane PROGRAM WHAT [HINT]: the settings program of a host, started as the user
# starts it, runs Tumbra in its preview pane, which draws the clock; when the program ends the
# preview goes.
check_preview_pane() {
    local program=$1 what=$2 hint=${3:-} pid p
    as_user "$program" >"$HOME_DIR/$program.log" 2>&1 &
    pid=$!
    if wait_until "$WAIT_LIMIT" has_saver; then
        find_saver "The preview pane"
        wait_until "$WAIT_LIMIT" window_has_clock "$SAVER_WINDOW" || fail "no clock in the preview pane"
    else
        tail -20 "$HOME_DIR/$program.log" >&2
        fail "$what did not preview Tumbra${hint:+ ($hint)}"
    fi
    # The program ends (the process itself, not the runuser in front of it): the preview goes.
    for p in $(pgrep -u "$HOST_USER" -f "^$program"); do kill "$p"; done
    wait "$pid" 2>/dev/null
    wait_until "$EXIT_LIMIT" eval '[ -z "$(saver_pids)" ]' || fail "the preview outlived $what"
}
