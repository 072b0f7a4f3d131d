#!/usr/bin/env bash
# The Windows installer under Wine: a silent install for the current user, the installed saver
# and its dialog, and a silent uninstall that leaves nothing of Tumbra behind and gives back the
# screen saver chosen before. Run by ctest under scripts/test-windows.sh, which gives the
# display, the Wine prefix and its running server.
# Usage: installer_test.sh CASE
#   CASE: previous_saver (another saver was chosen before) | no_saver (none was) |
#         in_use (the installed saver runs during a reinstall and an uninstall) |
#         second_folder (a second install asks for another folder)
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
run() { run_code 0 "$@"; }
# run_code CODE WHAT COMMAND...: a Windows program that ends by itself, with exit code CODE.
run_code() {
    local code=$1 what=$2
    shift 2
    wine "$@" >"$WORK/out" 2>&1 &
    pid=$!
    expect_exit "$pid" "$code" "$what"
    pid=""
}
folder_gone() { [ ! -e "$folder" ]; }
# uninstall_code CODE WHAT: the silent uninstaller run as a script or another installer runs it
# to learn how it went (a copy outside the folder, told the folder), ending with CODE.
uninstall_code() {
    cp "$folder/Uninstall.exe" "$WORK/Uninstall.exe"
    run_code "$1" "$2" "$WORK/Uninstall.exe" /S "_?=$(winepath -w "$folder" 2>/dev/null | tr -d '\r')"
}
# stamps: the installed files' sizes and change times (the installer sets each file's modification
# time to the one it was built with); an install that changed nothing leaves them.
stamps() { (cd "$folder" && stat -c '%n %s %z' -- * 2>&1); }
# The uninstaller started as its entry starts it goes on from a copy of itself, a process named
# Un_A.exe or so; the original ends at once.
uninstaller_copy_ended() { ! pgrep -f 'Un_[A-Z]\.exe' >/dev/null; }
uninstall_value() {
    wine reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z]* *//p"
}
# in_use_case: a silent reinstall and uninstall while the installed saver runs fail with exit
# code 2 and change nothing; once it has ended they go through.
in_use_case() {
    run "the silent install" "$TUMBRA_SETUP" /S
    local chosen before
    chosen=$(saver_value)
    wine "$folder/Tumbra.scr" /s >"$WORK/saver-out" 2>&1 &
    saver=$!
    on_exit 'end_process "$saver"'
    wait_for_window "$SAVER_TITLE" "$saver" || fail_now "the installed saver shows no window"
    before=$(stamps)
    run_code 2 "a silent reinstall while the saver runs" "$TUMBRA_SETUP" /S
    [ "$(stamps)" = "$before" ] || fail "the refused reinstall changed files: $(stamps)"
    uninstall_code 2 "a silent uninstall while the saver runs"
    [ "$(stamps)" = "$before" ] || fail "the refused uninstall changed files: $(stamps)"
    has_uninstall_entry || fail "the refused uninstall removed the uninstall entry"
    [ "$(saver_value)" = "$chosen" ] || fail "the refused uninstall changed the chosen saver"
    # Started the way the uninstall entry starts it, it refuses too.
    run "the uninstall entry's command" "$folder/Uninstall.exe" /S
    wait_until "$WAIT_LIMIT" uninstaller_copy_ended || fail_now "the uninstaller's copy does not end"
    { [ -f "$folder/Tumbra.scr" ] && has_uninstall_entry; } ||
        fail "the uninstall entry's command removed the entry or the program: $(stamps)"
    xdotool key a
    expect_exit "$saver" 0 "the installed saver"
    saver=""
    run "a silent reinstall once the saver has ended" "$TUMBRA_SETUP" /S
    [ "$(stamps)" != "$before" ] || fail "the reinstall wrote nothing"
    uninstall_code 0 "a silent uninstall once the saver has ended"
    folder_gone || fail "left behind: $(find "$folder" | tr '\n' ' ')"
    has_uninstall_entry && fail "the uninstall entry is left"
    [ "$(saver_value)" = "$previous" ] ||
        fail "the screen saver chosen is \"$(saver_value)\", not the previous \"$previous\""
}
# second_folder_case: an install asking for another folder goes into the installed one: one
# folder, one uninstall entry, and the saver chosen before Tumbra given back at the end.
second_folder_case() {
    local other=$WORK/other other_windows
    other_windows=$(winepath -w "$other" 2>/dev/null | tr -d '\r')
    run "the silent install" "$TUMBRA_SETUP" /S
    run "a second install into another folder" "$TUMBRA_SETUP" /S "/D=$other_windows"
    [ ! -e "$other" ] || fail "the second install made another folder: $(find "$other" | tr '\n' ' ')"
    [ -f "$folder/Tumbra.scr" ] || fail "the installed folder lost its program"
    [ "$(winepath -u "$(uninstall_value InstallLocation)" 2>/dev/null)" -ef "$folder" ] ||
        fail "the uninstall entry names $(uninstall_value InstallLocation)"
    [ "$(uninstall_value TumbraPreviousSaver)" = "$previous" ] ||
        fail "the saver remembered is $(uninstall_value TumbraPreviousSaver), not $previous"
    uninstall_code 0 "the silent uninstall"
    folder_gone || fail "left behind: $(find "$folder" | tr '\n' ' ')"
    has_uninstall_entry && fail "the uninstall entry is left"
    [ "$(saver_value)" = "$previous" ] ||
        fail "the screen saver chosen is \"$(saver_value)\", not the previous \"$previous\""
    wine reg delete "$desktop" /v SCRNSAVE.EXE /f >/dev/null 2>&1
    finish
}

[ -n "$local_app_data" ] || fail_now "no %LOCALAPPDATA% in the Wine prefix"
[ ! -e "$folder" ] || fail_now "Tumbra is installed already in $folder"

saver=""
case "$case_name" in
    previous_saver | in_use | second_folder)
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

case "$case_name" in
    in_use)
        in_use_case
        wine reg delete "$desktop" /v SCRNSAVE.EXE /f >/dev/null 2>&1
        finish
        ;;
    second_folder)
        second_folder_case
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
