#!/usr/bin/env bash
# The preview draws nothing while its clock stands still, yet a host window that another window
# covered and uncovered shows the clock again: the uncovering is an expose, and the next tick
# draws the frame again. The clock is held at one time (libfaketime), so the picture inside the
# host stays the same as long as nothing is lost.
. "$(dirname "$0")/../../lib.sh"

find_faketime
make_work expose

start_host 400 300
env XDG_CONFIG_HOME="$WORK/config" FAKETIME="2026-03-04 10:37:20" FAKETIME_DONT_FAKE_MONOTONIC=1 \
    LD_PRELOAD="$FAKETIME_LIB${LD_PRELOAD:+:$LD_PRELOAD}" "$TUMBRA_SCR" /p "$HOST_ID" &
pid=$!
wait_until "$WAIT_LIMIT" child_is "$HOST_ID" "400x300+0+0" || fail "the preview did not embed"

wait_until "$WAIT_LIMIT" host_shows_clock || fail "no clock inside the host: $HOST_ANSWER"

# The turns to the time are over once the picture holds for half a second.
picture() { host_cmd picture; echo "${HOST_ANSWER#picture }"; }
settled() {
    local first
    first=$(picture)
    sleep 0.5
    [ "$(picture)" = "$first" ]
}
wait_until "$WAIT_LIMIT" settled || fail "the preview's picture never settled"
shown=$(picture)

for round in 1 2; do
    host_cmd cover
    [ "$(picture)" != "$shown" ] || fail "round $round: the cover did not cover the host"
    host_cmd uncover
    if ! wait_until "$WAIT_LIMIT" eval '[ "$(picture)" = "$shown" ]'; then
        fail "round $round: the clock was not drawn again after the host was uncovered" \
            "($(picture), expected $shown)"
    fi
    kill -0 "$pid" 2>/dev/null || fail "round $round: the preview ended"
done

kill -TERM "$pid"
expect_exit "$pid" 0 "preview"
stop_host
expect_no_orphans "expose"
finish
