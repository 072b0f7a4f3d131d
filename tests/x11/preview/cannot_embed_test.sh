#!/usr/bin/env bash
# A preview that cannot live in its host still ends, with exit code 0, when the host goes:
# - its settings cannot be read (the file is locked by another process): the message shows while
#   the host is watched, the host's end closes it; after OK the empty preview sits in the host,
#   not in a window of its own, and ends with the host;
# - the host cannot hold a window: an input-only window, or (with "other-screen", on a display
#   of two screens) a window on the other screen: one message, then the small window of its own
#   as for a bad id, which ends with the host.
# Usage: cannot_embed_test.sh [other-screen]
. "$(dirname "$0")/../../lib.sh"

make_work cannot-embed
settings=$WORK/Tumbra.ini
write_settings "$settings" 1 1
name_in_key_store "$settings"
export XDG_CONFIG_HOME=$WORK/config

# run WHAT AFTER-OK [HOST OPTIONS...]: the preview in a new host; one message must show. With
# AFTER-OK "host-gone" the host is destroyed while the message shows; otherwise the message is
# answered and AFTER-OK says where the window must then be: "child" of the host, or "own" window.
run() {
    local what=$1 after=$2 pid window
    shift 2
    start_host "$@"
    "$TUMBRA_SCR" /p "$HOST_ID" >"$WORK/out" 2>&1 &
    pid=$!
    if ! wait_until "$WAIT_LIMIT" has_error_box; then
        fail "$what: no message"
    elif [ "$after" != host-gone ]; then
        close_error_box "$what"
        case $after in
            child)
                wait_until "$WAIT_LIMIT" child_is "$HOST_ID" "300x200+0+0" ||
                    fail "$what: the preview is not in the host"
                [ -z "$(toplevel_named "$PREVIEW_TITLE")" ] || fail "$what: a window of its own"
                ;;
            own)
                wait_until "$WAIT_LIMIT" eval '[ -n "$(toplevel_named "$PREVIEW_TITLE")" ]' ||
                    fail "$what: no window of its own"
                window=$(toplevel_named "$PREVIEW_TITLE")
                [ "${window#* }" = "193x144+0+0" ] || fail "$what: the window is '$window'"
                ;;
        esac
    fi
    kill -0 "$pid" 2>/dev/null || fail "$what: ended before its host"
    host_cmd destroy
    expect_exit "$pid" 0 "$what"
    has_error_box && fail "$what: a message is left"
    expect_no_reports "$what"
    stop_host
    expect_no_orphans "$what"
}

if [ "${1:-}" = other-screen ]; then
    screens=$(xdpyinfo | awk '/number of screens/ { print $4 }')
    [ "$screens" -ge 2 ] || { echo "the display has only one screen" >&2; exit 1; }
    # The host runs on the second screen of the same display.
    other_display=${DISPLAY%.*}.1
    DISPLAY=$other_display run "a host on another screen, message answered" own 300 200
    DISPLAY=$other_display run "a host on another screen, gone under the message" host-gone 300 200
    finish
fi

# Another process holds the settings file open and locked, as another Tumbra would.
lock_file "$settings"
run "settings locked, host gone under the message" host-gone 300 200
run "settings locked, message answered" child 300 200
unlock_file

run "an input-only host, message answered" own --input-only 300 200
run "an input-only host, gone under the message" host-gone --input-only 300 200
finish
