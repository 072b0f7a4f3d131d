#!/usr/bin/env bash
# The Windows settings dialog under Wine, opened as Windows opens it and driven by real X input
# (keys through XTEST) on the test server; what it stores is read back from the settings file
# beside the program. Run by ctest under scripts/test-windows.sh, which gives the display, the
# Wine prefix and its running server.
# Usage: dialog_test.sh CASE
#   CASE: format_enter | tab_order | escape | colour_cancel | save_fails | switches |
#         owner_other | owner_named | owner_parent
# Environment: TUMBRA_SCR (the built Tumbra.scr), TUMBRA_GRAB (tumbra-screen-probe.exe),
# TUMBRA_TEST_HOST (tumbra-test-host.exe).
: "${EXIT_LIMIT:=15}" "${WAIT_LIMIT:=30}"
. "$(dirname "$0")/../lib.sh"
case_name=$1
require_display
require_wine

make_work win32-dialog
show_on_failure "$WORK/out"
pid=""
on_exit 'end_process "$pid"'

# The screen reader is a Windows program too.
wine_grab

# The program in a folder of its own, with the settings file beside it.
cp "$TUMBRA_SCR" "$WORK/Tumbra.scr"
ini=$WORK/Tumbra.ini
# settings HEX...: the settings file holds these bytes.
settings() {
    # shellcheck disable=SC2059,SC2001 # the bytes as printf escapes
    printf "$(sed 's/../\\x&/g' <<<"$1")" >"$ini"
}
stored() { od -An -tx1 -v "$ini" | tr -d ' \n'; }

# The program's switches in the registry: none stored to begin with.
switch_key='HKCU\Software\Tumbra'
wine reg delete "$switch_key" /f >/dev/null 2>&1 || true
# switch NAME: the stored REG_DWORD as a number, or "none".
switch() {
    local line
    line=$(wine reg query "$switch_key" /v "$1" 2>/dev/null | tr -d '\r' | grep -i "^ *$1 ")
    case $line in
        *REG_DWORD*) echo $((${line##* })) ;;
        *) echo none ;;
    esac
}
expect_switch() {
    [ "$(switch "$1")" = "$2" ] || fail "$3: $1 is $(switch "$1"), expected $2"
}

# 24-hour off, seconds off, background 0x00C00000 (blue), frame 0x000000C0 (red), a white
# Tahoma, plain: 00 00, 00 00 C0 00, C0 00 00 00, FF FF FF 00, 06 00 00 00, "Tahoma", 00 00 00 00.
original=00000000c000c0000000ffffff00060000005461686f6d6100000000
settings "$original"

start_dialog() {
    wine "$WORK/Tumbra.scr" "$@" >"$WORK/out" 2>&1 &
    pid=$!
    wait_for_window "$DIALOG_TITLE" "$pid" || fail_now "no settings dialog within ${WAIT_LIMIT}s"
    DIALOG=$WINDOW
    xdotool windowfocus --sync "$DIALOG"
}
dialog_ends() {
    expect_exit "$pid" 0 "$case_name"
    pid=""
}
# keys KEY...: one key after another, each taken before the next.
keys() {
    local key
    for key in "$@"; do xdotool key --delay 60 "$key"; done
}
# chooser_opens TITLE: the system's chooser TITLE shows; Escape closes it again.
chooser_opens() {
    wait_for_window "$1" "$pid" || fail_now "no chooser \"$1\" within ${WAIT_LIMIT}s"
    local chooser=$WINDOW
    xdotool windowfocus --sync "$chooser"
    xdotool key Escape
    wait_until "$WAIT_LIMIT" eval "[ -z \"\$(window_named '$1')\" ]" || fail_now "\"$1\" stays"
    # The keys after it go to the dialog only once it has the keyboard back. Without a window
    # manager the closed chooser can leave no window with the keyboard; a user then clicks the
    # dialog, whose control that had the keyboard gets it back.
    wait_until 2 dialog_has_focus ||
        { echo "the dialog takes the keyboard back by a click"; xdotool windowfocus --sync "$DIALOG"; }
    wait_until "$WAIT_LIMIT" dialog_has_focus || fail_now "the dialog never got the keyboard back"
}
dialog_has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$DIALOG" ]; }
expect_stored() {
    [ "$(stored)" = "$1" ] || fail "$2: stored $(stored), expected $1"
}
# The client area's top-left corner on the screen: the dialog is 353 x 512 client pixels at
# 96 dpi inside equal side and bottom borders.
client_origin() {
    # shellcheck disable=SC2034 # set by xdotool's output
    local WINDOW X Y WIDTH HEIGHT SCREEN border
    eval "$(xdotool getwindowgeometry --shell "$DIALOG")"
    border=$(((WIDTH - 353) / 2))
    CLIENT_X=$((X + border))
    CLIENT_Y=$((Y + HEIGHT - border - 512))
}
point() { echo "$((CLIENT_X + $1)),$((CLIENT_Y + $2))"; }

case "$case_name" in
    format_enter)
        # Opened as the screen-saver settings open it; OK starts with the focus, then
        # "Cancel", then "Format 24 h": Space ticks it and Enter stores exactly its byte.
        start_dialog /c:0
        keys Tab Tab space Return
        dialog_ends
        expect_stored "01${original:2}" "Format 24 h and Enter"
        ;;

    tab_order)
        # Opened with no argument. The tab order: OK, Cancel, "Format 24 h", "Show seconds", the
        # font button, the frame swatch, the background swatch, the seven flags, and round to OK
        # again. A chooser opened from each and cancelled changes nothing that is stored; Space
        # on the French flag shows its caption, and Space on OK saves.
        start_dialog
        keys Tab Tab Tab space
        keys Tab space
        chooser_opens Font
        keys Tab space
        chooser_opens Color
        keys Tab space
        chooser_opens Color
        keys Tab Tab Tab Tab space
        wait_for_window "Sur Tumbra XE" "$pid" || fail_now "Space did not press the French flag"
        # German, Italian, Portuguese, then "Clock on every monitor", which Space ticks, and
        # "Shift slowly against burn-in", last of all; then OK again, which Space presses.
        keys Tab Tab Tab Tab space
        keys Tab Tab space
        dialog_ends
        expect_stored "0001${original:4}" "\"Show seconds\", three choosers cancelled and OK"
        expect_switch Monitors 1 "\"Clock on every monitor\" ticked and OK"
        expect_switch ScreenCare none "the switch left alone"
        ;;

    escape)
        # Changes, then Escape: nothing is written.
        before=$(stat -c %Y.%s "$ini")
        start_dialog
        keys Tab Tab space Tab space
        keys Escape
        dialog_ends
        expect_stored "$original" "changes and Escape"
        [ "$(stat -c %Y.%s "$ini")" = "$before" ] || fail "the file was written"
        ;;

    colour_cancel)
        # The frame swatch shows the stored red, the background swatch and the sample the
        # stored blue; a cancelled chooser leaves them, and the engine behind the preview, as
        # they were.
        start_dialog
        client_origin
        frame=$(point 240 316)       # Panel6 in Panel3
        back=$(point 240 346)        # Panel7
        sample=$(point 150 391)      # Panel5, left of its caption
        expected="$frame c00000
$back 0000c0
$sample 0000c0"
        wait_until "$WAIT_LIMIT" screen_shows "$expected" ||
            fail_now "the swatches differ: $(screen_colors "$frame" "$back" "$sample")"
        keys Tab Tab Tab Tab Tab space
        chooser_opens Color
        screen_shows "$expected" ||
            fail "a cancelled chooser changed a swatch: $(screen_colors "$frame" "$back" "$sample")"
        # The preview's engine keeps its colours too: OK stores them as they were. (Wine shows
        # no picture of an OpenGL child window in a dialog, so the preview is not read from the
        # screen.)
        keys Return
        dialog_ends
        expect_stored "$original" "a cancelled chooser and OK"
        ;;

    save_fails)
        # No settings file beside the program: the dialog opens on the defaults, and OK fails
        # to save. The error shows, the dialog stays open and nothing is created; Escape then
        # closes it.
        rm -f "$ini"
        start_dialog
        keys Return
        wait_until "$WAIT_LIMIT" has_error_box || fail_now "no error box for a failed save"
        close_error_box "the failed save"
        process_gone "$pid" && fail_now "the dialog closed after the failed save"
        [ -n "$(window_named "$DIALOG_TITLE")" ] || fail "the dialog is no longer shown"
        xdotool windowfocus --sync "$DIALOG"
        keys Escape
        dialog_ends
        [ ! -e "$ini" ] || fail "a settings file was created"
        ;;

    switches)
        # The boxes show the stored switches: Shift+Tab from OK reaches the last box, then
        # "Clock on every monitor", which shows the stored 1 and Space unticks. Escape stores
        # nothing; OK stores the change alone, beside the settings file as it was.
        wine reg add "$switch_key" /v Monitors /t REG_DWORD /d 1 /f >/dev/null 2>&1
        start_dialog
        keys shift+Tab shift+Tab space Escape
        dialog_ends
        expect_switch Monitors 1 "a change and Escape"
        expect_switch ScreenCare none "a change and Escape"
        start_dialog
        keys shift+Tab shift+Tab space Return
        dialog_ends
        expect_switch Monitors 0 "\"Clock on every monitor\" unticked and OK"
        expect_switch ScreenCare none "the switch left alone"
        expect_stored "$original" "a switch changed and OK"
        ;;

    owner_other)
        # Another program's window in front when the dialog is started (from a shortcut, a
        # script): it is not the one that asked, and it keeps taking input.
        start_win_host 320 240
        win_host_cmd front
        [ "$HOST_ANSWER" = "front 1" ] || fail_now "the other program cannot come to the front"
        start_dialog
        win_host_enabled_is 1 || fail "another program's window was disabled"
        keys Escape
        dialog_ends
        win_host_enabled_is 1 || fail "another program's window is disabled after the dialog"
        ;;

    owner_named)
        # "/c:<handle>" names the window that asked: disabled while the dialog lives, then
        # enabled and in front again.
        start_win_host 320 240
        start_dialog "/c:$HOST_ID"
        win_host_enabled_is 0 || fail "the window that asked was not disabled: $HOST_ANSWER"
        keys Escape
        dialog_ends
        win_host_enabled_is 1 || fail "the window that asked stays disabled"
        wait_until "$WAIT_LIMIT" eval 'win_host_cmd foreground; [ "$HOST_ANSWER" = "foreground 1" ]' ||
            fail "the window that asked is not in front again"
        ;;

    owner_parent)
        # Started by a program whose window is in front (a settings page without "/c:"): that
        # window is the one that asked.
        start_win_host 320 240
        win_host_cmd front
        [ "$HOST_ANSWER" = "front 1" ] || fail_now "the starting program cannot come to the front"
        win_host_cmd run "\"$(winepath -w "$WORK/Tumbra.scr" 2>/dev/null | tr -d '\r')\""
        [ "$HOST_ANSWER" = ok ] || fail_now "the test host could not start the program"
        wait_for_window "$DIALOG_TITLE" || fail_now "no settings dialog within ${WAIT_LIMIT}s"
        DIALOG=$WINDOW
        win_host_enabled_is 0 || fail "the starting program's window was not disabled"
        xdotool windowfocus --sync "$DIALOG"
        keys Escape
        wait_until "$WAIT_LIMIT" eval '[ -z "$(window_named "$DIALOG_TITLE")" ]' ||
            fail_now "the dialog stays"
        wait_until "$WAIT_LIMIT" win_host_enabled_is 1 ||
            fail "the starting program's window stays disabled"
        ;;

    *)
        fail_now "unknown case $case_name"
        ;;
esac
finish
