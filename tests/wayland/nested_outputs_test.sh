#!/usr/bin/env bash
# The full-screen clock on outputs that move: a nested sway, whose outputs are windows of a parent
# headless sway, so that an output added or removed re-tiles the others (as a monitor layout tool
# moves them), with gaps in its configuration (a window that is not full screen leaves a frame of
# desktop around it). "Tumbra.scr /s" shows the clock on one output and covers every other one in
# black; after each output added, removed and added again, every output shows the clock or is
# wholly black within COVER_LIMIT seconds (a second, with room for a loaded machine), and a key
# ends it with 0.
# Usage: nested_outputs_test.sh PROGRAM
# Exits 77 (skipped) without sway, grim or wtype.
. "$(dirname "$0")/../lib.sh"
. "$(dirname "$0")/session.sh"
TUMBRA_SCR=$1
COVER_LIMIT=${COVER_LIMIT:-3}
for tool in sway swaymsg grim wtype; do
    command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done

make_work nested
chmod 0755 "$WORK"
home="$WORK/home"
program_env=()
session_home tumbra-nested-test "$home" "$TUMBRA_SCR"
printf 'output HEADLESS-1 resolution 1920x600 position 0 0\ndefault_border none\n' >"$home/parent.config"
printf 'default_border none\ngaps inner 40\ngaps outer 40\n' >"$home/child.config"
give_home "$home"

# SESSION VARIABLE=VALUE... COMMAND...: as the session's user, with only these variables, as the
# process itself (so that $! names it); as_session the same in the foreground.
SESSION=(env -i HOME="$home" XDG_RUNTIME_DIR="$home/runtime" PATH=/usr/bin:/bin)
[ "$(id -un)" = "$HOST_USER" ] ||
    SESSION=(setpriv --reuid="$HOST_USER" --regid="$(id -gn "$HOST_USER")" --init-groups "${SESSION[@]}")
as_session() { "${SESSION[@]}" "$@"; }
ipc_socket() { find "$home/runtime" -maxdepth 1 -type s -name "sway-ipc.*.$1.sock" | head -1; }
sway_env=(WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1)
show_on_failure "$WORK/parent.log"
"${SESSION[@]}" "${sway_env[@]}" WLR_BACKENDS=headless sway -c "$home/parent.config" >"$WORK/parent.log" 2>&1 &
parent_pid=$!
on_exit 'end_process "$parent_pid"'
wait_until "$WAIT_LIMIT" eval '[ -S "$home/runtime/wayland-1" ] && [ -n "$(ipc_socket "$parent_pid")" ]' ||
    fail_now "the parent sway did not start"
show_on_failure "$WORK/child.log"
"${SESSION[@]}" "${sway_env[@]}" WAYLAND_DISPLAY=wayland-1 WLR_BACKENDS=wayland WLR_WL_OUTPUTS=2 \
    sway -c "$home/child.config" >"$WORK/child.log" 2>&1 &
child_pid=$!
on_exit 'end_process "$child_pid"'
wait_until "$WAIT_LIMIT" eval '[ -S "$home/runtime/wayland-2" ] && [ -n "$(ipc_socket "$child_pid")" ]' ||
    fail_now "the nested sway did not start"
child=(WAYLAND_DISPLAY=wayland-2 SWAYSOCK="$(ipc_socket "$child_pid")")
parent=(WAYLAND_DISPLAY=wayland-1 SWAYSOCK="$(ipc_socket "$parent_pid")")

# The nested sway's outputs that are on.
outputs() {
    as_session "${child[@]}" swaymsg -t get_outputs -r |
        awk -F'"' '/"name": "WL-/ {name = $4} /"active": true/ && name {print name; name = ""}'
}
# output_colours OUTPUT: the output's colours, most frequent first: "COUNT RRGGBB" a line.
output_colours() {
    local shot=$WORK/shot.ppm size
    as_session "${child[@]}" grim -t ppm -o "$1" - >"$shot" 2>/dev/null || return 0
    size=$(sed -n 2p "$shot")
    tail -c $((${size% *} * ${size#* } * 3)) "$shot" | od -An -v -tx1 -w3 | tr -d ' ' | sort |
        uniq -c | sort -rn
}
shows_clock() { grep -q ' 00ff00$' <<<"$1" && grep -q ' 0000ff$' <<<"$1"; }
covered() { [ "$(wc -l <<<"$1")" -eq 1 ] && grep -q ' 000000$' <<<"$1"; }
# all_covered: one output shows the clock, every other one is wholly black.
all_covered() {
    local out colours clocks=0
    report=""
    for out in $(outputs); do
        colours=$(output_colours "$out")
        if shows_clock "$colours"; then
            clocks=$((clocks + 1))
        elif ! covered "$colours"; then
            report+="$out: $(head -3 <<<"$colours" | tr '\n' ' ') "
        fi
    done
    if [ "$clocks" -ne 1 ] || [ -n "$report" ]; then
        report+="($clocks clocks)"
        return 1
    fi
}
look_covered() {
    look=$(now)
    all_covered
}
# settled WHAT: within COVER_LIMIT seconds every output is covered at once. The screenshots take
# a while: the time told is when the look that found them covered began.
settled() {
    started=$(now)
    if wait_until "$COVER_LIMIT" look_covered; then
        echo "$1: every output covered by $(awk -v a="$started" -v b="$look" 'BEGIN { printf "%.3f", b - a }')s"
    else
        fail "$1: not every output covered after ${COVER_LIMIT}s: $report"
    fi
}

show_on_failure "$WORK/out"
"${SESSION[@]}" "${child[@]}" "${program_env[@]}" "$home/bin/Tumbra.scr" /s >"$WORK/out" 2>&1 &
pid=$!
on_exit 'end_process "$pid"'
wait_until "$WAIT_LIMIT" all_covered || fail_now "the clock does not come up on two outputs: $report"
settled "two outputs"
added=2
for round in 1 2; do
    added=$((added + 1))
    as_session "${child[@]}" swaymsg create_output >/dev/null || fail_now "sway cannot add an output"
    wait_until "$WAIT_LIMIT" eval 'outputs | grep -qx "WL-$added"' || fail_now "no output WL-$added"
    settled "WL-$added added ($round)"
    as_session "${parent[@]}" swaymsg "[title=\"wlroots - WL-$added\"] kill" >/dev/null ||
        fail_now "cannot remove WL-$added"
    wait_until "$WAIT_LIMIT" eval '! outputs | grep -qx "WL-$added"' || fail_now "WL-$added stays"
    settled "WL-$added removed ($round)"
done
# Two outputs at once.
as_session "${child[@]}" swaymsg create_output >/dev/null
as_session "${child[@]}" swaymsg create_output >/dev/null
wait_until "$WAIT_LIMIT" eval '[ "$(outputs | wc -l)" -eq 4 ]' || fail_now "no four outputs"
settled "two outputs added at once"
as_session "${child[@]}" wtype -s 300 -P a -s 100 -p a
expect_exit "$pid" 0 "a key"
pid=""
expect_no_reports "the clock on outputs that move"
finish
