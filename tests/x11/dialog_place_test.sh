#!/usr/bin/env bash
# The settings dialog on screens small for it: at each scale of DIALOG_SCALES (QT_SCALE_FACTOR)
# its top-left corner is on the screen, the whole dialog (its buttons at the bottom) is on the
# screen wherever it fits, and where it does not fit it stands at the screen's top-left corner.
# Escape closes it with exit code 0.
# Usage: dialog_place_test.sh   (on a server of its own: see tests/x11/CMakeLists.txt)
. "$(dirname "$0")/../lib.sh"
require_display
make_work place
export XDG_CONFIG_HOME="$WORK/config"
xset r off
read -r screen_w screen_h <<<"$(screen_size)"

for scale in ${DIALOG_SCALES:-1}; do
    QT_SCALE_FACTOR=$scale "$TUMBRA_SCR" >"$WORK/out" 2>&1 &
    pid=$!
    what="the dialog at scale $scale on ${screen_w}x${screen_h}"
    wait_until "$WAIT_LIMIT" has_dialog || fail "$what: no dialog: $(cat "$WORK/out")"
    geometry=$(geometry_of "$(dialog_window)")
    echo "$what: $geometry"
    IFS='x+' read -r w h x y <<<"$geometry"
    if [ "$x" -lt 0 ] || [ "$y" -lt 0 ]; then fail "$what: its corner is off the screen: $geometry"; fi
    if [ "$w" -le "$screen_w" ]; then
        [ $((x + w)) -le "$screen_w" ] || fail "$what: off the screen's right side: $geometry"
    else
        [ "$x" -eq 0 ] || fail "$what: wider than the screen but not at its left: $geometry"
    fi
    if [ "$h" -le "$screen_h" ]; then
        [ $((y + h)) -le "$screen_h" ] || fail "$what: its buttons are off the screen: $geometry"
    else
        [ "$y" -eq 0 ] || fail "$what: taller than the screen but not at its top: $geometry"
    fi
    xdotool windowfocus --sync "$(dialog_window)" key Escape
    expect_exit "$pid" 0 "$what"
done
expect_no_orphans "dialog placement"
finish
