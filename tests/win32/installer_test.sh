#!/usr/bin/env bash
# The Windows installer under Wine: a silent install for the current user, the installed saver
# and its dialog, and a silent uninstall that leaves nothing of Tumbra behind and gives back the
# screen saver chosen before. Run by ctest under scripts/test-windows.sh, which gives the
# display, the Wine prefix and its running server.
# Usage: installer_test.sh CASE
#   CASE: previous_saver (another saver was chosen before) | no_saver (none was)
# Environment: TUMBRA_SETUP (the built installer), TUMBRA_INI (the default settings file the
# installer carries).
: "${EXIT_LIMIT:=30}" "${WAIT_LIMIT:=30}"
. "$(dirname "$0")/../lib.sh"
case_name=$1
require_display
require_wine

make_work win32-installer
show_on_failure "$WORK/out"
pid=""
on_exit 'end_process "$pid"'

desktop='HKCU\Control Panel\Desktop'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tumbra'
windows_path() { wine cmd /c "echo $1" 2>/dev/null | tr -d '\r'; }
local_app_data=$(winepath -u "$(windows_path '%LOCALAPPDATA%')" 2>/dev/null)
start_menu=$(winepath -u "$(windows_path '%APPDATA%')" 2>/dev/null)/Microsoft/Windows/"Start Menu"/Programs
folder=$local_app_data/Programs/Tumbra
# saver_value: the chosen screen saver, or nothing when there is no value.
saver_value() {
    wine reg query "$desktop" /v SCRNSAVE.EXE 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *SCRNSAVE.EXE *REG_SZ *//p'
}
has_uninstall_entry() { wine reg query "$uninstall_key" >/dev/null 2>&1; }
# run WHAT COMMAND...: a Windows program that ends by itself, with exit code 0.
run() {
    local what=$1
    shift
    wine "$@" >"$WORK/out" 2>&1 &
    pid=$!
    expect_exit "$pid" 0 "$what"
    pid=""
}
folder_gone() { [ ! -e "$folder" ]; }

[ -n "$local_app_data" ] || fail_now "no %LOCALAPPDATA% in the Wine prefix"
[ ! -e "$folder" ] || fail_now "Tumbra is installed already in $folder"

case "$case_name" in
    previous_saver)
        previous='C:\windows\system32\ssText3d.scr'
        wine reg add "$desktop" /v SCRNSAVE.EXE /d "$previous" /f >/dev/null 2>&1
        ;;
    no_saver)
        previous=""
        wine reg delete "$desktop" /v SCRNSAVE.EXE /f >/dev/null 2>&1
        ;;
    *)
        fail_now "unknown case $case_name"
        ;;
esac

# The silent install: the program with the default settings beside it, the Start-menu entry,
# the uninstall entry, and Tumbra chosen as the screen saver by its short path.
run "the silent install" "$TUMBRA_SETUP" /S
for file in Tumbra.scr Tumbra.ini Uninstall.exe; do
    [ -f "$folder/$file" ] || fail "$file is not installed in $folder"
done
cmp -s "$folder/Tumbra.ini" "$TUMBRA_INI" || fail "the installed settings are not the defaults"
[ -f "$start_menu/Tumbra Settings.lnk" ] || fail "no Start-menu entry \"Tumbra Settings\""
has_uninstall_entry || fail "no uninstall entry"
chosen=$(saver_value)
if [ -z "$chosen" ] || [ ! "$(winepath -u "$chosen" 2>/dev/null)" -ef "$folder/Tumbra.scr" ]; then
    fail "the chosen screen saver is \"$chosen\", not the installed Tumbra.scr"
fi

# The installed saver runs, and a key ends it.
wine "$folder/Tumbra.scr" /s >"$WORK/out" 2>&1 &
pid=$!
wait_for_window "$SAVER_TITLE" "$pid" || fail_now "the installed saver shows no window"
xdotool key a
expect_exit "$pid" 0 "the installed saver"
pid=""

# Its dialog saves beside it: "Format 24 h" ticked, then OK.
wine "$folder/Tumbra.scr" >"$WORK/out" 2>&1 &
pid=$!
wait_for_window "$DIALOG_TITLE" "$pid" || fail_now "the installed program shows no dialog"
xdotool windowfocus --sync "$WINDOW"
for key in Tab Tab space Return; do xdotool key --delay 60 "$key"; done
expect_exit "$pid" 0 "the installed dialog"
pid=""
[ "$(od -An -tx1 -N1 "$folder/Tumbra.ini" | tr -d ' ')" = 01 ] ||
    fail "the dialog did not save beside the installed program"

# The Start-menu entry opens the dialog (Wine's shell starts it as Windows' does, through the
# link's program and arguments); Escape closes it. The link names the program's copy with a
# program's name: Windows opens a .scr file with "/S" whatever the link's arguments say, a rule
# Wine's shell does not follow, so a link to Tumbra.scr would pass here and fail there.
[ -f "$folder/TumbraSettings.exe" ] || fail "no TumbraSettings.exe for the Start-menu entry"
wine start /unix "$start_menu/Tumbra Settings.lnk" >"$WORK/out" 2>&1
wait_for_window "$DIALOG_TITLE" || fail_now "the Start-menu entry opens no dialog"
xdotool windowfocus --sync "$WINDOW" key Escape
dialog_gone() { [ -z "$(window_named "$DIALOG_TITLE")" ]; }
wait_until "$WAIT_LIMIT" dialog_gone || fail "the dialog of the Start-menu entry stays"

# The silent uninstall: the uninstaller goes on from a copy of itself, so the test waits for
# the folder to go.
run "the silent uninstall" "$folder/Uninstall.exe" /S
wait_until "$WAIT_LIMIT" folder_gone || fail "left behind: $(find "$folder" | tr '\n' ' ')"
[ ! -e "$start_menu/Tumbra Settings.lnk" ] || fail "the Start-menu entry is left"
has_uninstall_entry && fail "the uninstall entry is left"
[ "$(saver_value)" = "$previous" ] ||
    fail "the screen saver chosen is \"$(saver_value)\", not the previous \"$previous\""
if [ -z "$previous" ]; then
    wine reg query "$desktop" /v SCRNSAVE.EXE >/dev/null 2>&1 && fail "a SCRNSAVE.EXE value is left"
fi
wine reg delete "$desktop" /v SCRNSAVE.EXE /f >/dev/null 2>&1
finish
