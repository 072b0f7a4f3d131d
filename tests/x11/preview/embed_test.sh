#!/usr/bin/env bash
# "/p <id>": the preview becomes a child of the host window at its top-left corner with the
# host's whole size, for decimal and hexadecimal ids, follows the host's resizes, draws the clock,
# and ignores keys and the mouse.
. "$(dirname "$0")/../../lib.sh"

check_embedding() {
    local width=$1 height=$2 border=$3 format=$4 id whole_w whole_h pid
    start_host "$width" "$height" "$border"
    # shellcheck disable=SC2059 # the format is what is tested: decimal or hexadecimal
    id=$(printf "$format" "$HOST_ID")
    whole_w=$((width + 2 * border))
    whole_h=$((height + 2 * border))
    "$TUMBRA_SCR" /p "$id" &
    pid=$!
    local what="/p $id (host ${width}x${height}, border $border)"
    if ! wait_until "$WAIT_LIMIT" child_is "$HOST_ID" "${whole_w}x${whole_h}+0+0"; then
        fail "$what: child is '$(first_child "$HOST_ID")', expected ${whole_w}x${whole_h}+0+0"
    fi
    kill -TERM "$pid"
    expect_exit "$pid" 0 "$what"
    stop_host
}

check_embedding 400 300 0 '%d'
check_embedding 400 300 0 '0x%x'
check_embedding 320 200 0 '0X%X'
check_embedding 300 200 7 '%d'

# Resizes, input and drawing on one running preview.
start_host 400 300
"$TUMBRA_SCR" /p "$HOST_ID" &
pid=$!
wait_until "$WAIT_LIMIT" child_is "$HOST_ID" "400x300+0+0" || fail "the preview did not embed"
child=$(first_child "$HOST_ID")
child=${child%% *}

# The clock draws: the host's white is covered and the drums bring several colours.
wait_until "$WAIT_LIMIT" host_shows_clock || fail "no clock inside the host: $HOST_ANSWER"

for size in 520x260 200x150 640x480; do
    host_cmd resize "${size%x*}" "${size#*x}"
    wait_until "$WAIT_LIMIT" child_is "$HOST_ID" "$size+0+0" ||
        fail "after resize $size the child is '$(first_child "$HOST_ID")'"
done

# Keys, clicks and moves over the preview change nothing; a resize after them shows it still
# handles its events.
eval "$(xdotool getwindowgeometry --shell "$child")"
xdotool mousemove $((X + 20)) $((Y + 20)) mousemove $((X + 60)) $((Y + 40)) click 1 click 3
xdotool key a Escape Return space
host_cmd resize 400 300
wait_until "$WAIT_LIMIT" child_is "$HOST_ID" "400x300+0+0" || fail "the preview stopped after input"
kill -0 "$pid" 2>/dev/null || fail "keys or the mouse ended the preview"

kill -TERM "$pid"
expect_exit "$pid" 0 "resized preview"
stop_host
expect_no_orphans "embedding"
finish
