#!/usr/bin/env bash
# The preview ends through its normal close, with exit code 0, on the host's close request (to
# its own window or to the host), when the host window is destroyed, and on SIGTERM, SIGINT and
# SIGHUP; no process is left.
. "$(dirname "$0")/../../lib.sh"

for how in close-child close-host destroy TERM INT HUP; do
    start_host 300 200
    "$TUMBRA_SCR" /p "$HOST_ID" &
    pid=$!
    if ! wait_until "$WAIT_LIMIT" child_is "$HOST_ID" "300x200+0+0"; then
        fail "$how: the preview did not embed"
    fi
    # A few frames first, so that the close meets a running clock.
    wait_until "$WAIT_LIMIT" eval 'host_cmd colors; [ "${HOST_ANSWER##* }" -eq 0 ]'
    case $how in
        close-child)
            host_cmd close-child
            [ "$HOST_ANSWER" = "sent 1" ] || fail "$how: $HOST_ANSWER"
            ;;
        close-host | destroy) host_cmd "$how" ;;
        *) kill -"$how" "$pid" ;;
    esac
    expect_exit "$pid" 0 "$how"
    stop_host
    expect_no_orphans "$how"
done
finish
