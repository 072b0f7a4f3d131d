#!/usr/bin/env bash
# "OK" in the settings dialog when the settings file cannot take the save: read-only, missing
# (gone since the dialog opened), locked by another process, on a full file system. Each time one
# error message shows, the dialog stays open after it, and the file is byte for byte as it was
# (a missing one is not created). Escape then ends the program with exit code 0.
# Needs DISPLAY and TUMBRA_SCR; exits 77 without a display.
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    echo "No X display: run under scripts/xvfb.sh." >&2
    exit 77
fi
. "$(dirname "$0")/../lib.sh"

work=$(mktemp -d /tmp/tumbra-save.XXXXXX)
chmod 0755 "$work"
locker=""
cleanup() {
    [ -n "$locker" ] && kill "$locker" 2>/dev/null
    mountpoint -q "$work/full" && umount "$work/full"
    rm -rf "$work"
}
trap cleanup EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}verify_asan_link_order=0"

mkdir -p "$work/config/tumbra"
chmod -R a+rX "$work/config"
name_file() {
    printf '[Control Panel/Desktop]\nTumbra.ini=%s\n' "$1" >"$work/config/tumbra/registry.ini"
}
defaults() {
    printf '\x00\x00\x0f\x0f\x0f\x00\x1e\x1e\x1e\x00\xff\xff\xff\x00\x00\x00\x00\x00\x00\x00\x00\x00'
}
dialog() { xdotool search --onlyvisible --name '^About Tumbra XE$' 2>/dev/null | head -1; }
has_dialog() { [ -n "$(dialog)" ]; }

# save_case WHAT FILE [unprivileged] [-- COMMAND...]: opens the dialog on FILE, runs COMMAND
# once it shows (to take the file away), changes "Show seconds" and presses Enter.
save_case() {
    local what=$1 file=$2 as_user="" pid window box
    shift 2
    if [ "${1:-}" = unprivileged ]; then
        as_user=1
        shift
    fi
    [ "${1:-}" = -- ] && shift
    local -a run=()
    if [ -n "$as_user" ] && [ "$(id -u)" -eq 0 ]; then
        # Root writes any file whatever its mode: the program runs as nobody instead.
        mkdir -m 0700 "$work/runtime" && chown nobody "$work/runtime"
        run=(setpriv --reuid=nobody --regid=nogroup --clear-groups env XDG_RUNTIME_DIR="$work/runtime")
    fi
    "${run[@]}" env XDG_CONFIG_HOME="$work/config" "$TUMBRA_SCR" >"$work/out" 2>&1 &
    pid=$!
    if ! wait_until "$WAIT_LIMIT" has_dialog; then
        fail "$what: no dialog: $(cat "$work/out")"
        kill -KILL "$pid"
        return
    fi
    [ $# -gt 0 ] && "$@"
    # The file as it is when "OK" is pressed.
    cp -p "$file" "$work/before" 2>/dev/null || rm -f "$work/before"
    window=$(dialog)
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # "Show seconds" lies in Panel2 (8, 247) at (169, 15). The pointer leaves first: a move to
    # where it already is would never be seen.
    xdotool mousemove 0 0
    xdotool mousemove --sync $((X + 8 + 169 + 30)) $((Y + 247 + 15 + 8)) click 1
    xdotool windowfocus --sync "$window" key Return
    if wait_until "$WAIT_LIMIT" has_error_box; then
        box=$(error_box)
        xdotool windowfocus --sync "$box" key Return
        wait_until "$WAIT_LIMIT" eval '! has_error_box' || fail "$what: the message stays"
    else
        fail "$what: no error message"
    fi
    kill -0 "$pid" 2>/dev/null || fail "$what: the program ended"
    has_dialog || fail "$what: the dialog closed"
    if [ -e "$work/before" ]; then
        cmp -s "$work/before" "$file" || fail "$what: the file changed: $(od -An -tx1 "$file")"
    else
        [ -e "$file" ] && fail "$what: the save created the file"
    fi
    xdotool windowfocus --sync "$(dialog)" key Escape
    expect_exit "$pid" 0 "$what"
    grep -E 'Sanitizer|runtime error' "$work/out" >/dev/null && fail "$what: $(cat "$work/out")"
    rm -rf "$work/runtime"
    cases=$((cases + 1))
}
cases=0

defaults >"$work/read-only.ini"
chmod 0444 "$work/read-only.ini"
name_file "$work/read-only.ini"
save_case "read-only file" "$work/read-only.ini" unprivileged

defaults >"$work/goes.ini"
name_file "$work/goes.ini"
save_case "missing file" "$work/goes.ini" -- rm "$work/goes.ini"

defaults >"$work/locked.ini"
name_file "$work/locked.ini"
lock() {
    (
        exec 9<"$work/locked.ini"
        flock -x 9
        exec sleep 600
    ) &
    locker=$!
    wait_until "$WAIT_LIMIT" eval '! flock -n "$work/locked.ini" true' || fail "the file was not locked"
}
save_case "file locked by another process" "$work/locked.ini" -- lock
kill "$locker"
wait "$locker" 2>/dev/null
locker=""

# A small tmpfs, filled up. Writing over bytes a file already has needs no new space there, so
# the file is empty (the dialog starts from the defaults) and the save must find room for all of it.
mkdir "$work/full"
if mount -t tmpfs -o size=64k,mode=0755 tmpfs "$work/full" 2>/dev/null; then
    : >"$work/full/Tumbra.ini"
    dd if=/dev/zero of="$work/full/filler" bs=4k 2>/dev/null
    name_file "$work/full/Tumbra.ini"
    save_case "full file system" "$work/full/Tumbra.ini"
    umount "$work/full"
else
    echo "SKIPPED: full file system (cannot mount a tmpfs here)"
fi

echo "$cases cases run"
finish
