#!/usr/bin/env bash
# "OK" in a settings dialog whose settings could not be loaded when it opened (the file locked
# by another process, or unreadable): it tries to save, and while that cannot be done it says why
# in the usual box and the dialog stays open with the user's choices; once the file can be used,
# the same "OK" puts them over the stored settings, whose other values stay, and closes the
# dialog.
# Needs DISPLAY and TUMBRA_SCR; exits 77 without a display.
. "$(dirname "$0")/../lib.sh"
require_display
make_work load-ok
chmod 0755 "$WORK"

file=$WORK/Tumbra.ini
name_in_key_store "$file"
chmod -R a+rX "$WORK/config"

lock() { lock_file "$file"; }
unlock() { unlock_file; }
unreadable() { chmod 0200 "$file"; }
readable() { chmod 0644 "$file"; }

# load_case WHAT BLOCK UNBLOCK [unprivileged]
load_case() {
    local what=$1 block=$2 unblock=$3 pid
    set_run_as "${4:-}"
    [ ${#RUN_AS[@]} -eq 0 ] || chown nobody "$file"
    # 24 h stored; the dialog, showing the defaults, shows 12 h.
    write_settings "$file" 1
    "$block"
    "${RUN_AS[@]}" env XDG_CONFIG_HOME="$WORK/config" "$TUMBRA_SCR" >"$WORK/out" 2>&1 &
    pid=$!
    # The load error first.
    if ! wait_until "$WAIT_LIMIT" has_error_box; then
        fail "$what: no message about the load: $(cat "$WORK/out")"
        kill -KILL "$pid"
        "$unblock"
        return
    fi
    close_error_box "$what: the load"
    wait_until "$WAIT_LIMIT" has_dialog || fail "$what: no dialog"
    click_show_seconds "$(dialog_window)"
    # OK while the file still cannot be used: a message, and the dialog stays.
    expect_ok_refused "$pid" "$what, the first OK"
    [ "$(od -An -tx1 -N2 "$file" | tr -d ' ')" = 0100 ] || fail "$what: the file changed"
    # Once the file can be used, OK saves the choice, keeps the stored 24 h and closes.
    "$unblock"
    xdotool windowfocus --sync "$(dialog_window)" key Return
    expect_exit "$pid" 0 "$what"
    has_error_box && fail "$what: a message after the second OK"
    [ "$(od -An -tx1 -N2 "$file" | tr -d ' ')" = 0101 ] ||
        fail "$what: the choice was not saved: $(od -An -tx1 "$file")"
    expect_no_reports "$what"
}

load_case "file locked by another process" lock unlock
load_case "file not readable" unreadable readable unprivileged
finish
