#!/usr/bin/env bash
# The full-screen clock started on damaged, odd or unreadable settings files: it starts with
# what the file holds in full and the defaults for the rest, or shows one error message and then
# runs without a clock; it never crashes, ends with exit code 0 on a key, and the sanitizer
# build reports nothing. What was loaded is read off the screen: the seconds flag decides between
# two and three drums, and the frame and panel colours show as they are.
# Needs DISPLAY, TUMBRA_SCR and TUMBRA_GRAB; exits 77 without a display.
. "$(dirname "$0")/../lib.sh"
require_display
make_work bad-settings
chmod 0755 "$WORK"
find_faketime

# A copy of the program in a folder of its own, so that the file beside it is ours to break.
# Its libraries and the preloaded helper are copied too, readable by the unprivileged user.
mkdir -m 0755 "$WORK/bin" "$WORK/lib"
cp "$TUMBRA_SCR" "$WORK/bin/Tumbra.scr"
preload=""
if [ -n "${TUMBRA_PRELOAD:-}" ]; then
    cp "$TUMBRA_PRELOAD" "$WORK/lib/"
    preload="$WORK/lib/$(basename "$TUMBRA_PRELOAD"):"
    export LD_PRELOAD=${LD_PRELOAD#"$TUMBRA_PRELOAD"}
    LD_PRELOAD=${LD_PRELOAD#:}
fi
chmod -R a+rX "$WORK/bin" "$WORK/lib"
beside=$WORK/bin/Tumbra.ini
mkdir -p "$WORK/config/tumbra"

# Four bytes, little-endian.
le32() {
    printf '%b' "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) \
        $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"
}
# A record with every field away from its default: 24-hour and seconds on, a red panel
# (0x0000C0), a green frame (0x00C000), blue digits, "DejaVu Serif" in bold.
name="DejaVu Serif"
record() { # record [N [NAME-BYTES]]
    printf '\x01\x01'
    le32 0xC0
    le32 0xC000
    le32 0xC00000
    le32 "${1:-${#name}}"
    printf '%b' "${2:-$name}"
    le32 1
}
record >"$WORK/full"
full_size=$(stat -c %s "$WORK/full")

# What the screen must show: SECONDS (0 or 1), the panel and the frame colour as rrggbb. Two
# drums stand at -2.25 and 2.25 with a black gap between; three at -4.5, 0 and 4.5. The seconds
# drum always turns and is not looked at.
expected_screen() {
    local seconds=$1 back=$2 frame=$3
    if [ "$seconds" = 1 ]; then
        printf '%s\n' "$(scene_point -6.35 0) $frame" "$(scene_point -1.85 0) $frame" \
            "$(scene_point -1.35 2.3) $back" "$(scene_point -2.25 0) 000000" \
            "$(scene_point 2.25 0) 000000"
    else
        printf '%s\n' "$(scene_point -4.0 0) $frame" "$(scene_point 4.0 0) $frame" \
            "$(scene_point -3.6 2.3) $back" "$(scene_point 0 0) 000000" \
            "$(scene_point -6.35 0) 000000"
    fi
}

# run_case WHAT EXPECT [unprivileged]: EXPECT is "error" (one message, then no clock) or
# "SECONDS BACK FRAME" (what the screen shows; no message).
run_case() {
    local what=$1 expect=$2 pid window want
    set_run_as "${3:-}"
    [ ${#RUN_AS[@]} -eq 0 ] || chmod -R a+rwX "$WORK/config"
    "${RUN_AS[@]}" env XDG_CONFIG_HOME="$WORK/config" FAKETIME="@2026-03-04 10:37:20" \
        FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD="$preload$FAKETIME_LIB${LD_PRELOAD:+:$LD_PRELOAD}" \
        "$WORK/bin/Tumbra.scr" /s >"$WORK/out" 2>&1 &
    pid=$!
    if [ "$expect" = error ]; then
        if wait_until "$WAIT_LIMIT" has_error_box; then
            xdotool windowfocus --sync "$(error_box)" key Return
        else
            fail "$what: no error message"
        fi
    fi
    wait_until "$WAIT_LIMIT" eval '[ -n "$(full_screen_window)" ]' ||
        fail "$what: no saver window: $(cat "$WORK/out")"
    if [ "$expect" != error ]; then
        # shellcheck disable=SC2086 # the three words are three arguments
        want=$(expected_screen $expect)
        # shellcheck disable=SC2046 # the points are separate arguments
        wait_until "$WAIT_LIMIT" screen_shows "$want" ||
            fail "$what: the screen shows
$(screen_colors $(cut -d' ' -f1 <<<"$want"))
expected
$want"
    fi
    has_error_box && fail "$what: an error message$([ "$expect" = error ] && echo ' too many')"
    window=$(full_screen_window)
    [ -n "$window" ] && xdotool windowfocus --sync "$window" key space
    expect_exit "$pid" 0 "$what"
    expect_no_reports "$what"
    cases=$((cases + 1))
}

defaults="0 0f0f0f 1e1e1e"
loaded="1 c00000 00c000"
cases=0

# Cut short: empty, then inside each field. What lies wholly before the cut is taken.
cut_case() {
    head -c "$1" "$WORK/full" >"$beside"
    run_case "cut to $1 bytes ($2)" "$3"
}
cut_case 0 "empty" "$defaults"
cut_case 1 "1 byte: the 24-hour flag only" "$defaults"
cut_case 2 "both flags" "1 0f0f0f 1e1e1e"
cut_case 4 "in the panel colour" "1 0f0f0f 1e1e1e"
cut_case 8 "in the frame colour" "1 c00000 1e1e1e"
cut_case 12 "in the digit colour" "$loaded"
cut_case 16 "in the name length" "$loaded"
cut_case 23 "in the face name" "$loaded"
cut_case $((full_size - 2)) "in the style" "$loaded"
cut_case "$full_size" "the whole record" "$loaded"

record -1 >"$beside"
run_case "negative name length" "$loaded"
record 2147483647 >"$beside"
run_case "name length 2^31 - 1" "$loaded"
record 6 '\xff\xfe\xc3\x28\xed\xa0' >"$beside"
run_case "face name of invalid UTF-8" "$loaded"

rm -f "$beside"
mkdir "$beside"
run_case "a directory in the file's place" "$defaults"
rmdir "$beside"

# The key store names a directory: passed over for the file beside the program.
mkdir "$WORK/a-directory"
name_in_key_store "$WORK/a-directory"
cp "$WORK/full" "$beside"
run_case "the key store names a directory" "$loaded"
rm "$WORK/config/tumbra/registry.ini"

cp "$WORK/full" "$beside"
chmod 0000 "$beside"
run_case "no read permission" error unprivileged
chmod 0644 "$beside"

# Another process holds the file open and locked, as another Tumbra would.
lock_file "$beside"
run_case "locked by another process" error
unlock_file

echo "$cases cases run"
finish
