#!/usr/bin/env bash
# The settings file lies beside the program whatever bytes the program's folder is named with:
# a copy of the program in a folder named "café" in Latin-1 (not valid UTF-8), started from a
# folder that holds another Tumbra.ini. The dialog reads and saves the file beside the program;
# the one in the current folder is never touched.
# Needs DISPLAY and TUMBRA_SCR; exits 77 without a display.
. "$(dirname "$0")/../lib.sh"
require_display

make_work folder

folder=$WORK/$(printf 'caf\xe9')
mkdir -p "$folder" "$WORK/started here" "$WORK/config"
cp "$TUMBRA_SCR" "$folder/Tumbra.scr"
# 24-hour off, seconds off, the default colours: the file beside the program.
write_settings "$folder/Tumbra.ini"
# The other file: 24-hour on.
write_settings "$WORK/started here/Tumbra.ini" 1 0
cp "$WORK/started here/Tumbra.ini" "$WORK/other.before"

(cd "$WORK/started here" && XDG_CONFIG_HOME="$WORK/config" exec "$folder/Tumbra.scr") \
    >"$WORK/out" 2>&1 &
pid=$!
if ! wait_until "$WAIT_LIMIT" has_dialog; then
    fail "no dialog: $(cat "$WORK/out")"
    kill -KILL "$pid"
    finish
fi
has_error_box && fail "an error box: the settings could not be loaded"
# "Show seconds", then OK with Enter.
window=$(dialog_window)
click_show_seconds "$window"
xdotool windowfocus --sync "$window" key Return
expect_exit "$pid" 0 "the dialog"
has_error_box && fail "an error box after OK"

# Saved beside the program: seconds on, 24-hour still off (the file beside the program was read).
[ "$(od -An -tx1 -N2 "$folder/Tumbra.ini" | tr -d ' ')" = 0001 ] ||
    fail "the file beside the program reads $(od -An -tx1 "$folder/Tumbra.ini")"
cmp -s "$WORK/started here/Tumbra.ini" "$WORK/other.before" ||
    fail "the file in the current folder changed: $(od -An -tx1 "$WORK/started here/Tumbra.ini")"
expect_no_reports "the dialog"
finish
