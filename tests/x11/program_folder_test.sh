#!/usr/bin/env bash
# The settings file lies beside the program whatever bytes the program's folder is named with:
# a copy of the program in a folder named "café" in Latin-1 (not valid UTF-8), started from a
# folder that holds another Tumbra.ini. The dialog reads and saves the file beside the program;
# the one in the current folder is never touched.
# Needs DISPLAY and TUMBRA_SCR; exits 77 without a display.
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    echo "No X display: run under scripts/xvfb.sh." >&2
    exit 77
fi
. "$(dirname "$0")/../lib.sh"

work=$(mktemp -d /tmp/tumbra-folder.XXXXXX)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}verify_asan_link_order=0"

folder=$work/$(printf 'caf\xe9')
mkdir -p "$folder" "$work/started here" "$work/config"
cp "$TUMBRA_SCR" "$folder/Tumbra.scr"
# 24-hour off, seconds off, the default colours: the file beside the program.
defaults() {
    printf '\x00\x00\x0f\x0f\x0f\x00\x1e\x1e\x1e\x00\xff\xff\xff\x00\x00\x00\x00\x00\x00\x00\x00\x00'
}
defaults >"$folder/Tumbra.ini"
# The other file: 24-hour on.
printf '\x01\x00\x0f\x0f\x0f\x00\x1e\x1e\x1e\x00\xff\xff\xff\x00\x00\x00\x00\x00\x00\x00\x00\x00' \
    >"$work/started here/Tumbra.ini"
cp "$work/started here/Tumbra.ini" "$work/other.before"

dialog() { xdotool search --onlyvisible --name '^About Tumbra XE$' 2>/dev/null | head -1; }
has_dialog() { [ -n "$(dialog)" ]; }

(cd "$work/started here" && XDG_CONFIG_HOME="$work/config" exec "$folder/Tumbra.scr") \
    >"$work/out" 2>&1 &
pid=$!
if ! wait_until "$WAIT_LIMIT" has_dialog; then
    fail "no dialog: $(cat "$work/out")"
    kill -KILL "$pid"
    finish
fi
has_error_box && fail "an error box: the settings could not be loaded"
# "Show seconds" lies in Panel2 (8, 247) at (169, 15); then OK with Enter.
window=$(dialog)
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove 0 0
xdotool mousemove --sync $((X + 8 + 169 + 30)) $((Y + 247 + 15 + 8)) click 1
xdotool windowfocus --sync "$window" key Return
expect_exit "$pid" 0 "the dialog"
has_error_box && fail "an error box after OK"

# Saved beside the program: seconds on, 24-hour still off (the file beside the program was read).
[ "$(od -An -tx1 -N2 "$folder/Tumbra.ini" | tr -d ' ')" = 0001 ] ||
    fail "the file beside the program reads $(od -An -tx1 "$folder/Tumbra.ini")"
cmp -s "$work/started here/Tumbra.ini" "$work/other.before" ||
    fail "the file in the current folder changed: $(od -An -tx1 "$work/started here/Tumbra.ini")"
grep -E 'Sanitizer|runtime error' "$work/out" >/dev/null && fail "$(cat "$work/out")"
finish
