#!/usr/bin/env bash
# "OK" in a settings dialog whose settings could not be loaded when it opened (the file locked
# by another process, or unreadable): it tries to save, and while that cannot be done it says why
# in the usual box and the dialog stays open with the user's choices; once the file can be used,
# the same "OK" saves them and closes the dialog.
# Needs DISPLAY and TUMBRA_SCR; exits 77 without a display.
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    echo "No X display: run under scripts/xvfb.sh." >&2
    exit 77
fi
. "$(dirname "$0")/../lib.sh"

work=$(mktemp -d /tmp/tumbra-load-ok.XXXXXX)
chmod 0755 "$work"
locker=""
cleanup() {
    [ -n "$locker" ] && kill "$locker" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}verify_asan_link_order=0"

mkdir -p "$work/config/tumbra"
chmod -R a+rX "$work/config"
file=$work/Tumbra.ini
printf '[Control Panel/Desktop]\nTumbra.ini=%s\n' "$file" >"$work/config/tumbra/registry.ini"
defaults() {
    printf '\x00\x00\x0f\x0f\x0f\x00\x1e\x1e\x1e\x00\xff\xff\xff\x00\x00\x00\x00\x00\x00\x00\x00\x00'
}
dialog() { xdotool search --onlyvisible --name '^About Tumbra XE$' 2>/dev/null | head -1; }
has_dialog() { [ -n "$(dialog)" ]; }
close_box() {
    xdotool windowfocus --sync "$(error_box)" key Return
    wait_until "$WAIT_LIMIT" eval '! has_error_box' || fail "$1: the message stays"
}

lock() {
    (
        exec 9<"$file"
        flock -x 9
        exec sleep 600
    ) &
    locker=$!
    wait_until "$WAIT_LIMIT" eval '! flock -n "$file" true' || fail "the file was not locked"
}
unlock() {
    kill "$locker"
    wait "$locker" 2>/dev/null
    locker=""
}
unreadable() { chmod 0200 "$file"; }
readable() { chmod 0644 "$file"; }

# load_case WHAT BLOCK UNBLOCK [unprivileged]
load_case() {
    local what=$1 block=$2 unblock=$3 pid window
    local -a run=()
    if [ "${4:-}" = unprivileged ] && [ "$(id -u)" -eq 0 ]; then
        # Root reads any file whatever its mode: the program runs as nobody instead.
        chown nobody "$file"
        mkdir -m 0700 "$work/runtime" && chown nobody "$work/runtime"
        run=(setpriv --reuid=nobody --regid=nogroup --clear-groups env XDG_RUNTIME_DIR="$work/runtime")
    fi
    defaults >"$file"
    "$block"
    "${run[@]}" env XDG_CONFIG_HOME="$work/config" "$TUMBRA_SCR" >"$work/out" 2>&1 &
    pid=$!
    # The load error first.
    if ! wait_until "$WAIT_LIMIT" has_error_box; then
        fail "$what: no message about the load: $(cat "$work/out")"
        kill -KILL "$pid"
        "$unblock"
        return
    fi
    close_box "$what: the load"
    wait_until "$WAIT_LIMIT" has_dialog || fail "$what: no dialog"
    window=$(dialog)
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # "Show seconds" lies in Panel2 (8, 247) at (169, 15).
    xdotool mousemove 0 0
    xdotool mousemove --sync $((X + 8 + 169 + 30)) $((Y + 247 + 15 + 8)) click 1
    # OK while the file still cannot be used: a message, and the dialog stays.
    xdotool windowfocus --sync "$window" key Return
    if wait_until "$WAIT_LIMIT" has_error_box; then
        close_box "$what: the first OK"
    else
        fail "$what: OK said nothing"
    fi
    kill -0 "$pid" 2>/dev/null || fail "$what: the program ended at the first OK"
    has_dialog || fail "$what: the dialog closed at the first OK"
    [ "$(od -An -tx1 -N2 "$file" | tr -d ' ')" = 0000 ] || fail "$what: the file changed"
    # Once the file can be used, OK saves the choice and closes.
    "$unblock"
    xdotool windowfocus --sync "$(dialog)" key Return
    expect_exit "$pid" 0 "$what"
    has_error_box && fail "$what: a message after the second OK"
    [ "$(od -An -tx1 -N2 "$file" | tr -d ' ')" = 0001 ] ||
        fail "$what: the choice was not saved: $(od -An -tx1 "$file")"
    grep -E 'Sanitizer|runtime error' "$work/out" >/dev/null && fail "$what: $(cat "$work/out")"
    rm -rf "$work/runtime"
}

load_case "file locked by another process" lock unlock
load_case "file not readable" unreadable readable unprivileged
finish
