#!/usr/bin/env bash
# A second argument that is no number, is missing or empty, or names no window (a stale id, a
# pixmap): one error message captioned "Tumbra XE", then the clock in a small window of its own,
# 193 x 144 at the screen's top-left corner, which runs until it is told to end.
. "$(dirname "$0")/../../lib.sh"

check_bad_id() {
    local what=$1 pid box window
    shift
    "$TUMBRA_SCR" /p "$@" &
    pid=$!
    if ! wait_until "$WAIT_LIMIT" has_error_box; then
        fail "$what: no error message"
        kill -KILL "$pid"
        wait "$pid" 2>/dev/null
        return
    fi
    box=$(error_box)
    xdotool windowfocus --sync "$box" key Return
    wait_until "$WAIT_LIMIT" \
        eval '[ -n "$(toplevel_named "$PREVIEW_TITLE")" ] && ! has_error_box' ||
        fail "$what: no window after the message"
    window=$(toplevel_named "$PREVIEW_TITLE")
    [ "${window#* }" = "193x144+0+0" ] || fail "$what: the window is '$window'"
    has_error_box && fail "$what: a second error message"
    kill -TERM "$pid"
    expect_exit "$pid" 0 "$what"
}

check_bad_id "text" abc
check_bad_id "a number with text after it" 12abc
check_bad_id "an empty argument" ""
check_bad_id "no second argument"
check_bad_id "the id 0" 0

start_host 100 100
host_cmd pixmap
pixmap=${HOST_ANSWER#pixmap }
check_bad_id "a pixmap's id" "$pixmap"
stale=$HOST_ID
host_cmd destroy
stop_host
check_bad_id "the id of a destroyed window" "$stale"

expect_no_orphans "bad ids"
finish
