#!/usr/bin/env bash
# The built program started as a user starts the settings dialog, driven with real X input.
# Usage: dialog_e2e.sh PATH/TO/Tumbra.scr CASE [PATH/TO/tumbra_owner_host]
#   (needs an X server: run it through scripts/xvfb.sh)
#   seconds-enter  a click on "Show seconds" and Enter store a file whose seconds flag is 1
#   space-at-start the keyboard starts on OK: Space right after opening saves and closes
#   font-enter     in the font chooser, Down and Enter in the face list accept the chooser;
#                  Enter in the dialog then stores the new face
#   keyboard       Tab walks OK, Cancel, the check boxes, the font button, the swatches and the
#                  flags, round to OK; Space ticks, opens the choosers and presses a flag
#   icon           the dialog's window carries the program's icon
#   no-gl          on a display without OpenGL the set-up box shows; OK ends with exit code 0
#   owner-host     started by a host's window (its parent): the dialog is that window's modal
#   owner-terminal started from a terminal (through its shell): the terminal's modal
#   owner-menu     started from the menu while an unrelated window is active: on its own
. "$(dirname "$0")/../../lib.sh"
TUMBRA_SCR=$1
case_name=$2
owner_host=${3:-}
require_display

make_work dialog-e2e
show_on_failure "$WORK/out"
pid=""
owner_pid=""
on_exit 'end_process "$pid"; end_process "$owner_pid"'

# The user's key store names a settings file in a folder of the test's own, holding the defaults.
write_settings "$WORK/Tumbra.ini"
name_in_key_store "$WORK/Tumbra.ini"
export XDG_CONFIG_HOME="$WORK/config"

# Starts the dialog with no argument, as a user would.
start_dialog() {
    "$TUMBRA_SCR" >"$WORK/out" 2>&1 &
    pid=$!
}
# dialog_shows: WINDOW is the dialog's window; the test ends when it does not show.
dialog_shows() { wait_for_window "$DIALOG_TITLE" || fail_now "the dialog did not appear"; }
# ends PID: the process ends with exit code 0.
ends() { expect_exit "$1" 0 "$case_name"; }

# start_owner [-- COMMAND...]: the test's owner window, with COMMAND as its child; OWNER is the
# window's id.
start_owner() {
    "$owner_host" "$@" >"$WORK/owner.out" 2>"$WORK/out" &
    owner_pid=$!
    wait_until "$WAIT_LIMIT" owner_shows || fail_now "the owner window did not appear"
}
owner_shows() {
    OWNER=$(awk '/^window / { print $2; exit }' "$WORK/owner.out" 2>/dev/null)
    [ -n "$OWNER" ]
}

# The dialog's WM_TRANSIENT_FOR as a decimal id, or nothing.
transient_for() {
    xprop -id "$1" WM_TRANSIENT_FOR | awk '/window id/ { printf "%d\n", $NF }'
}

# The owner rule: which window the dialog stands on, and that it ends cleanly on Escape.
check_owner() {
    local dialog=$1 owner=$2 expected=$3 transient modal
    transient=$(transient_for "$dialog")
    modal=no
    xprop -id "$dialog" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL && modal=yes
    if [ "$expected" = owned ]; then
        [ "$transient" = "$owner" ] || fail "the dialog is transient for '$transient', not $owner"
        [ "$modal" = yes ] || fail "the dialog is not modal"
    else
        [ "$transient" != "$owner" ] || fail "the dialog took the unrelated window $owner as owner"
        [ "$modal" = no ] || fail "the dialog is modal without an owner"
    fi
    xdotool windowfocus --sync "$dialog" key Escape
}

# font_chooser_gone: the font chooser has not been found three times in a row (a search that
# meets a window going away finds nothing once).
misses=0
font_chooser_gone() {
    if [ -n "$(window_named Font)" ]; then misses=0; else misses=$((misses + 1)); fi
    [ "$misses" -ge 3 ]
}

# keys KEY...: one key after another, each taken before the next.
keys() {
    local key
    for key in "$@"; do xdotool key --delay 60 "$key"; done
}
# chooser_opens TITLE: the chooser TITLE shows; Escape closes it and the dialog has the keyboard
# again.
chooser_opens() {
    wait_for_window "$1" "$pid" || fail_now "no chooser \"$1\" within ${WAIT_LIMIT}s"
    xdotool windowfocus --sync "$WINDOW" key Escape
    wait_until "$WAIT_LIMIT" eval "[ -z \"\$(window_named '$1')\" ]" || fail_now "\"$1\" stays"
    xdotool windowfocus --sync "$dialog"
}

case "$case_name" in
    keyboard)
        start_dialog
        dialog_shows
        dialog=$WINDOW
        xdotool windowfocus --sync "$dialog"
        keys Tab Tab Tab space
        keys Tab space
        chooser_opens Font
        keys Tab space
        chooser_opens "Select Color"
        keys Tab space
        chooser_opens "Select Color"
        # English, Galician, Spanish, French: Space shows the French caption.
        keys Tab Tab Tab Tab space
        wait_for_window "Sur Tumbra XE" "$pid" || fail_now "Space did not press the French flag"
        # German, Italian, Portuguese, then "Clock on every monitor", which Space ticks, and
        # "Shift slowly against burn-in", last of all; then OK again, which Space presses.
        keys Tab Tab Tab Tab space
        keys Tab Tab space
        ends "$pid"
        pid=""
        [ "$(od -An -tu1 -N2 "$WORK/Tumbra.ini" | tr -s ' ')" = " 0 1" ] ||
            fail "stored flags $(od -An -tu1 -N2 "$WORK/Tumbra.ini"), expected 0 1"
        grep -qx 'Monitors=1' "$XDG_CONFIG_HOME/tumbra/registry.ini" ||
            fail "the key store holds no Monitors=1: $(cat "$XDG_CONFIG_HOME/tumbra/registry.ini")"
        if grep -q 'ScreenCare' "$XDG_CONFIG_HOME/tumbra/registry.ini"; then
            fail "the switch left alone was stored"
        fi
        ;;

    seconds-enter)
        start_dialog
        dialog_shows
        click_show_seconds "$WINDOW"
        xdotool windowfocus --sync "$WINDOW"
        xdotool key Return
        ends "$pid"
        pid=""
        seconds=$(od -An -tu1 -j1 -N1 "$WORK/Tumbra.ini" | tr -d ' ')
        [ "$seconds" = "1" ] || fail "the stored seconds flag is '$seconds', not 1"
        first=$(od -An -tu1 -j0 -N1 "$WORK/Tumbra.ini" | tr -d ' ')
        [ "$first" = "0" ] || fail "the 24-hour flag changed to '$first'"
        ;;

    space-at-start)
        # The first key the dialog gets goes to OK, not to "Format 24 h".
        start_dialog
        dialog_shows
        xdotool windowfocus --sync "$WINDOW"
        # Saving proves OK was pressed: the file is written again, its flags as they were.
        touch -d '2001-01-01' "$WORK/Tumbra.ini"
        xdotool key space
        ends "$pid"
        pid=""
        [ "$(stat -c %Y "$WORK/Tumbra.ini")" -gt "$(date -d '2001-01-02' +%s)" ] ||
            fail "the file was not saved: Space did not press OK"
        [ "$(od -An -tu1 -N2 "$WORK/Tumbra.ini" | tr -s ' ')" = " 0 0" ] ||
            fail "a flag changed: $(od -An -tu1 -N2 "$WORK/Tumbra.ini")"
        ;;

    font-enter)
        start_dialog
        dialog_shows
        dialog=$WINDOW
        eval "$(xdotool getwindowgeometry --shell "$dialog")"
        # The font button: Panel3 (8, 295), Panel4 (17, 80), the button (2, 2) 109 x 30.
        xdotool mousemove --sync $((X + 8 + 17 + 2 + 54)) $((Y + 295 + 80 + 2 + 15)) click 1
        wait_for_window Font || fail_now "the font chooser did not appear"
        # The face list has the keyboard: the next face, then Enter.
        xdotool windowfocus --sync "$WINDOW" key Down key Return
        wait_until "$WAIT_LIMIT" font_chooser_gone ||
            fail "Enter in the face list did not accept the font chooser"
        xdotool windowfocus --sync "$dialog" key Return
        ends "$pid"
        pid=""
        length=$(od -An -tu4 -j14 -N4 "$WORK/Tumbra.ini" | tr -d ' ')
        name=$(dd if="$WORK/Tumbra.ini" bs=1 skip=18 count="$length" status=none)
        if [ -z "$name" ] || [ "$name" = "DejaVu Sans" ]; then fail "the stored face is '$name'"; fi
        ;;

    icon)
        start_dialog
        dialog_shows
        sizes=$(xprop -id "$WINDOW" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
        for size in 16 32 48 128; do
            echo "$sizes" | grep -q "Icon ($size x $size)" ||
                fail "the window's icon has no $size x $size picture (it has: ${sizes:-none})"
        done
        xdotool windowfocus --sync "$WINDOW" key Escape
        ends "$pid"
        pid=""
        ;;

    no-gl)
        QT_XCB_GL_INTEGRATION=none start_dialog
        if ! wait_for_window Error "$pid"; then
            if process_gone "$pid"; then
                wait "$pid"
                fail_now "no error box: the program ended with exit code $?"
            fi
            fail_now "no error box"
        fi
        process_gone "$pid" && fail_now "the program ended before the box was answered"
        xdotool windowfocus --sync "$WINDOW" key Return
        ends "$pid"
        pid=""
        ;;

    owner-host | owner-terminal | owner-menu)
        [ -x "$owner_host" ] || fail_now "needs the owner window program as third argument"
        case "$case_name" in
            owner-host) start_owner -- "$TUMBRA_SCR" ;;
            # The shell the command was typed in stands between the terminal and the program.
            owner-terminal) start_owner -- sh -c '"$0"; exit $?' "$TUMBRA_SCR" ;;
            owner-menu)
                start_owner
                start_dialog
                ;;
        esac
        dialog_shows
        if [ "$case_name" = owner-menu ]; then
            check_owner "$WINDOW" "$OWNER" alone
            ends "$pid"
            pid=""
        else
            check_owner "$WINDOW" "$OWNER" owned
            ends "$owner_pid"
            owner_pid=""
        fi
        ;;

    *)
        fail_now "unknown case $case_name"
        ;;
esac
finish
