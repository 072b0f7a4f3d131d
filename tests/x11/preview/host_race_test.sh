#!/usr/bin/env bash
# The host window goes away at every moment of the preview's start-up: right after the preview
# starts watching it, after the preview's window was put into it, and after that window was
# mapped, each followed by delays that reach past the first frames. Every run ends by itself,
# at once after the host's end, with exit code 0, shows no box and leaves no window behind;
# nothing is reported by the C library's heap checks or by the sanitizers.
. "$(dirname "$0")/../../lib.sh"

make_work host-race

host_destroyed() {
    host_cmd state
    [ "$HOST_ANSWER" = destroyed ]
}

runs=0
for stage in watched reparent map; do
    for delay in 0 2 5 10 15 20 30 40 50 60 70 80 90 100 120 140 160 180 200 240; do
        what="$stage + ${delay} ms"
        start_host 300 200
        host_cmd destroy-when "$stage" "$delay"
        [ "$HOST_ANSWER" = armed ] || fail "$what: the host answered $HOST_ANSWER"
        "$TUMBRA_SCR" /p "$HOST_ID" >"$WORK/out" 2>&1 &
        pid=$!
        # The preview's time to end counts from the host's end, not from its own start, which a
        # loaded machine slows down.
        wait_until "$WAIT_LIMIT" host_destroyed ||
            fail "$what: the host was not destroyed ($HOST_ANSWER)"
        expect_exit "$pid" 0 "$what"
        has_error_box && fail "$what: a message box"
        if grep -E 'Sanitizer|runtime error|free\(\)|corrupt|double free' "$WORK/out" >/dev/null; then
            fail "$what: $(cat "$WORK/out")"
        fi
        stop_host
        expect_no_orphans "$what"
        [ -z "$(toplevel_named "$PREVIEW_TITLE")" ] || fail "$what: a window is left"
        runs=$((runs + 1))
    done
done
echo "$runs starts"
finish
