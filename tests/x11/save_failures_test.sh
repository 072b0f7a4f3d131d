#!/usr/bin/env bash
# "OK" in the settings dialog when the settings file cannot take the save: read-only, missing
# (gone since the dialog opened), locked by another process, on a full file system. Each time one
# error message shows, the dialog stays open after it, and the file is byte for byte as it was
# (a missing one is not created). Escape then ends the program with exit code 0.
# Needs DISPLAY and TUMBRA_SCR; exits 77 without a display.
. "$(dirname "$0")/../lib.sh"
require_display
make_work save
chmod 0755 "$WORK"
on_exit 'if mountpoint -q "$WORK/full"; then umount "$WORK/full"; fi'
mkdir -p "$WORK/config/tumbra"
chmod -R a+rX "$WORK/config"

# save_case WHAT FILE [unprivileged] [-- COMMAND...]: opens the dialog on FILE, runs COMMAND
# once it shows (to take the file away), changes "Show seconds" and presses Enter.
save_case() {
    local what=$1 file=$2 pid
    shift 2
    set_run_as "${1:-}"
    [ "${1:-}" = unprivileged ] && shift
    [ "${1:-}" = -- ] && shift
    "${RUN_AS[@]}" env XDG_CONFIG_HOME="$WORK/config" "$TUMBRA_SCR" >"$WORK/out" 2>&1 &
    pid=$!
    if ! wait_until "$WAIT_LIMIT" has_dialog; then
        fail "$what: no dialog: $(cat "$WORK/out")"
        kill -KILL "$pid"
        return
    fi
    [ $# -gt 0 ] && "$@"
    # The file as it is when "OK" is pressed.
    cp -p "$file" "$WORK/before" 2>/dev/null || rm -f "$WORK/before"
    click_show_seconds "$(dialog_window)"
    expect_ok_refused "$pid" "$what"
    if [ -e "$WORK/before" ]; then
        cmp -s "$WORK/before" "$file" || fail "$what: the file changed: $(od -An -tx1 "$file")"
    else
        [ -e "$file" ] && fail "$what: the save created the file"
    fi
    xdotool windowfocus --sync "$(dialog_window)" key Escape
    expect_exit "$pid" 0 "$what"
    expect_no_reports "$what"
    cases=$((cases + 1))
}
cases=0

write_settings "$WORK/read-only.ini"
chmod 0444 "$WORK/read-only.ini"
name_in_key_store "$WORK/read-only.ini"
save_case "read-only file" "$WORK/read-only.ini" unprivileged

write_settings "$WORK/goes.ini"
name_in_key_store "$WORK/goes.ini"
save_case "missing file" "$WORK/goes.ini" -- rm "$WORK/goes.ini"

write_settings "$WORK/locked.ini"
name_in_key_store "$WORK/locked.ini"
save_case "file locked by another process" "$WORK/locked.ini" -- lock_file "$WORK/locked.ini"
unlock_file

# A small tmpfs, filled up. Writing over bytes a file already has needs no new space there, so
# the file is empty (the dialog starts from the defaults) and the save must find room for all of it.
mkdir "$WORK/full"
if mount -t tmpfs -o size=64k,mode=0755 tmpfs "$WORK/full" 2>/dev/null; then
    : >"$WORK/full/Tumbra.ini"
    dd if=/dev/zero of="$WORK/full/filler" bs=4k 2>/dev/null
    name_in_key_store "$WORK/full/Tumbra.ini"
    save_case "full file system" "$WORK/full/Tumbra.ini"
    umount "$WORK/full"
else
    echo "SKIPPED: full file system (cannot mount a tmpfs here)"
fi

echo "$cases cases run"
finish
