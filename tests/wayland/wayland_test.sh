#!/usr/bin/env bash
# The full-screen clock and tumbra-idle in a Wayland session: a headless sway with two outputs,
# read with grim and typed on with wtype. With DISPLAY set as well, "Tumbra.scr /s" draws the
# clock in the stored colours on one output and covers the other in black, covers an output
# added meanwhile, and ends with 0 at a key; with the clock on every monitor switched on, every
# output shows the clock, an output added meanwhile too. "tumbra-idle --timeout 2" starts it after two idle
# seconds, starts it again after a key ended it, and leaves nothing running after SIGTERM or when
# the compositor goes (exit code 1). Without a compositor, tumbra-idle says what to use instead
# and exits 2.
# A virtual pointer's click and moves each end the clock with 0.
# Usage: wayland_test.sh PROGRAM IDLE_PROGRAM VIRTUAL_POINTER
# Exits 77 (skipped) without sway, grim or wtype.
. "$(dirname "$0")/../lib.sh"
. "$(dirname "$0")/session.sh"
TUMBRA_SCR=$1
TUMBRA_IDLE=$2
VIRTUAL_POINTER=$3
for tool in sway swaymsg grim wtype; do
    command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done

make_work wayland
chmod 0755 "$WORK"
show_on_failure "$WORK/out"

# --- no compositor ------------------------------------------------------------------------------
status=0
env -i PATH=/usr/bin:/bin DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/no-bus" "$TUMBRA_IDLE" \
    --timeout 2 >"$WORK/out" 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "without a compositor: exit code $status, expected 2"
grep -q 'XScreenSaver' "$WORK/out" || fail "without a compositor: no word of the hosts: $(cat "$WORK/out")"

# --- the session --------------------------------------------------------------------------------
home="$WORK/home"
program_env=()
session_home tumbra-wayland-test "$home" "$TUMBRA_SCR" "$TUMBRA_IDLE" "$VIRTUAL_POINTER"
cat >"$home/sway.config" <<'END'
output HEADLESS-1 resolution 640x480 position 0 0
output HEADLESS-2 resolution 640x480 position 640 0
output HEADLESS-3 resolution 640x480 position 1280 0
output HEADLESS-4 resolution 800x600 position 1920 0
default_border none
END
give_home "$home"

SESSION_ENV=(HOME="$home" XDG_RUNTIME_DIR="$home/runtime" PATH=/usr/bin:/bin)
# SESSION: the command line start that runs a command as the session's user with only
# SESSION_ENV, as the process itself (runuser would stand between it and the test's signals and
# exit codes), so that a command started with & is the process that $! names.
session() {
    SESSION=(env -i "${SESSION_ENV[@]}")
    [ "$(id -un)" = "$HOST_USER" ] ||
        SESSION=(setpriv --reuid="$HOST_USER" --regid="$(id -gn "$HOST_USER")" --init-groups
            "${SESSION[@]}")
}
as_session() { session && "${SESSION[@]}" "$@"; }
session
"${SESSION[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=2 \
    sway -c "$home/sway.config" >"$WORK/sway.log" 2>&1 &
sway_pid=$!
on_exit 'end_process "$sway_pid"'
wayland_socket() { find "$home/runtime" -maxdepth 1 -type s -name 'wayland-*' | head -1; }
show_on_failure "$WORK/sway.log"
wait_until "$WAIT_LIMIT" eval '[ -n "$(wayland_socket)" ]' || fail_now "sway did not start"
show_on_failure "$WORK/out"
wait_until "$WAIT_LIMIT" eval '[ -n "$(find "$home/runtime" -maxdepth 1 -type s -name "sway-ipc.*")" ]' ||
    fail_now "sway has no IPC socket"
SESSION_ENV+=(WAYLAND_DISPLAY="$(basename "$(wayland_socket)")" DISPLAY="${DISPLAY:-:0}"
    SWAYSOCK="$(find "$home/runtime" -maxdepth 1 -type s -name 'sway-ipc.*' | head -1)")
session

# output_colours OUTPUT: the output's colours, most frequent first: "COUNT RRGGBB" a line.
output_colours() {
    local shot=$WORK/shot.ppm size
    as_session grim -t ppm -o "$1" - >"$shot" 2>/dev/null || return 0
    size=$(sed -n 2p "$shot")
    tail -c $((${size% *} * ${size#* } * 3)) "$shot" | od -An -v -tx1 -w3 | tr -d ' ' | sort |
        uniq -c | sort -rn
}
# shows_clock OUTPUT: the stored colours: the green frame and the blue panel on black.
shows_clock() {
    local colours
    colours=$(output_colours "$1")
    grep -q ' 00ff00$' <<<"$colours" && grep -q ' 0000ff$' <<<"$colours" &&
        [ "$(head -1 <<<"$colours" | awk '{print $2}')" = 000000 ]
}
# covered OUTPUT: every pixel black.
covered() {
    local colours
    colours=$(output_colours "$1")
    [ "$(wc -l <<<"$colours")" -eq 1 ] && grep -q ' 000000$' <<<"$colours"
}
# clock_everywhere: every output shows the clock.
clock_everywhere() {
    local output
    for output in $(outputs); do
        shows_clock "$output" || return 1
    done
}
# outputs: the outputs' names.
outputs() { as_session swaymsg -t get_outputs | sed -n 's/^ *"name": "\(HEADLESS-[0-9]*\)".*/\1/p'; }
# clock_and_cover: the clock on one output, every other output black.
clock_and_cover() {
    local output clocks=0
    for output in $(outputs); do
        if shows_clock "$output"; then
            clocks=$((clocks + 1))
        elif ! covered "$output"; then
            return 1
        fi
    done
    [ "$clocks" -eq 1 ]
}
# clock_shown: the clock on one of the outputs.
clock_shown() {
    local output
    for output in $(outputs); do
        shows_clock "$output" && return 0
    done
    return 1
}
# screens: what each output shows, for a failure's message.
screens() {
    local output
    for output in $(outputs); do
        printf '%s: %s; ' "$output" "$(output_colours "$output" | head -3 | paste -sd ' ')"
    done
}
# A key as a user types it; wtype loses a key sent at once.
type_key() { as_session wtype -s 300 -P a -s 100 -p a; }
# The saver's covers, as sway knows its windows.
covers() { as_session swaymsg -t get_tree | grep -c '"name": "Tumbra cover"'; }
# The savers tumbra-idle runs (its children), or, with no tumbra-idle running, every saver of the
# session's user.
savers() {
    if [ -n "${idle_pid:-}" ]; then
        pgrep -P "$idle_pid" -x Tumbra.scr | paste -sd ' '
    else
        pgrep -u "$HOST_USER" -x Tumbra.scr | paste -sd ' '
    fi
}

# --- the full-screen clock ----------------------------------------------------------------------
"${SESSION[@]}" "${program_env[@]}" "$home/bin/Tumbra.scr" /s >"$WORK/out" 2>&1 &
pid=$!
on_exit 'end_process "$pid"'
wait_until "$WAIT_LIMIT" clock_and_cover ||
    fail_now "no clock on one output and cover on the other: $(output_colours HEADLESS-1 | head -3) /" \
        "$(output_colours HEADLESS-2 | head -3)"
# An output added gets a cover of its own. (sway 1.7 cannot take a headless output away: a
# disabled one stays announced.)
as_session swaymsg create_output >/dev/null || fail_now "sway cannot add an output"
wait_until "$WAIT_LIMIT" covered HEADLESS-3 ||
    fail "the added output is not covered: $(output_colours HEADLESS-3 | head -3)"
[ "$(covers)" -eq 2 ] || fail "$(covers) covers over three outputs, expected 2"
clock_and_cover || fail "no clock on one output and covers on the others after an output came"
type_key
expect_exit "$pid" 0 "a key"
pid=""
expect_no_reports "the full-screen clock"

# --- the pointer --------------------------------------------------------------------------------
# A click and a dozen moves, each through a virtual pointer of the seat.
# The pointer is a test tool: its own leaks at exit are no finding of the sanitizer build.
pointer() { as_session ASAN_OPTIONS=detect_leaks=0 "$home/bin/$(basename "$VIRTUAL_POINTER")" "$@"; }
# One pointer held for the whole part, so that the clock has its pointer from its start.
"${SESSION[@]}" ASAN_OPTIONS=detect_leaks=0 "$home/bin/$(basename "$VIRTUAL_POINTER")" hold \
    >"$WORK/pointer.out" 2>&1 &
pointer_pid=$!
on_exit 'end_process "$pointer_pid"'
wait_until "$WAIT_LIMIT" grep -q holding "$WORK/pointer.out" || fail_now "no virtual pointer: $(cat "$WORK/pointer.out")"
for input in "click" "moves"; do
    "${SESSION[@]}" "${program_env[@]}" "$home/bin/Tumbra.scr" /s >"$WORK/out" 2>&1 &
    pid=$!
    # The clock is up and takes input. (While a virtual pointer is on the seat, headless sway
    # 1.7 showed no new frame on one of the outputs here, whatever window was on it: the
    # covering is checked without one.)
    wait_until "$WAIT_LIMIT" clock_shown || fail_now "no clock before the $input: $(screens)"
    case $input in
        click) pointer move 1 0 click ;;
        # Back and forth, so that no move is lost at the edge of the outputs.
        *) pointer move 5 5 move -5 -5 move 5 5 move -5 -5 move 5 5 move -5 -5 move 5 5 \
            move -5 -5 move 5 5 move -5 -5 move 5 5 move -5 -5 ;;
    esac || fail "the virtual pointer failed at the $input"
    expect_exit "$pid" 0 "a $input of the pointer"
    pid=""
    expect_no_reports "a $input of the pointer"
done
end_process "$pointer_pid"
pointer_pid=""

# --- signals ------------------------------------------------------------------------------------
# The program ends with 0 within a second of SIGTERM, whatever the compositor does; the check
# allows SIGNAL_LIMIT seconds for a loaded machine.
SIGNAL_LIMIT=${SIGNAL_LIMIT:-2}
# catching PID NAME: the process has become NAME and has its handlers for SIGTERM (bit 15 of
# SigCgt) in place, the first moment it can take one. (The shell that starts it catches SIGTERM
# too until it runs the program.)
catching() {
    local mask
    [ "$(cat "/proc/$1/comm" 2>/dev/null)" = "$2" ] || return 1
    mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$1/status" 2>/dev/null) || return 1
    [ -n "$mask" ] && (((16#$mask >> 14) & 1))
}
start_saver() {
    "${SESSION[@]}" "${program_env[@]}" "$home/bin/Tumbra.scr" /s >"$WORK/out" 2>&1 &
    pid=$!
}
# SIGTERM at many moments of the start, from the moment the handlers are in place (the window,
# the toolkit's connection, the first frames), three times over.
for round in 1 2 3; do
    for delay in 0 0.005 0.01 0.02 0.04 0.06 0.08 0.1 0.15 0.2 0.3; do
        start_saver
        wait_until "$WAIT_LIMIT" catching "$pid" Tumbra.scr || fail "the saver never catches SIGTERM"
        sleep "$delay"
        kill -TERM "$pid"
        EXIT_LIMIT=$SIGNAL_LIMIT expect_exit "$pid" 0 "SIGTERM ${delay}s into the start ($round)"
        # shellcheck disable=SC2154 # the count of failed checks, from lib.sh
        [ "$failures" -eq 0 ] || fail_now "the program said: $(cat "$WORK/out")"
        expect_no_reports "SIGTERM ${delay}s into the start"
    done
done
# SIGTERM at the end: a second signal while the first one's close runs, and one just after a key.
start_saver
wait_until "$WAIT_LIMIT" clock_and_cover || fail "no clock before the signals at the end"
kill -TERM "$pid" && kill -TERM "$pid" 2>/dev/null
EXIT_LIMIT=$SIGNAL_LIMIT expect_exit "$pid" 0 "two SIGTERMs at once"
start_saver
wait_until "$WAIT_LIMIT" clock_and_cover || fail "no clock before the key and the signal"
type_key
kill -TERM "$pid" 2>/dev/null
EXIT_LIMIT=$SIGNAL_LIMIT expect_exit "$pid" 0 "SIGTERM after a key"
# A stopped compositor: SIGTERM still ends the clock.
start_saver
wait_until "$WAIT_LIMIT" clock_and_cover || fail "no clock before the compositor stops"
kill -STOP "$sway_pid"
kill -TERM "$pid"
EXIT_LIMIT=$SIGNAL_LIMIT expect_exit "$pid" 0 "SIGTERM with the compositor stopped"
# Started while the compositor is stopped, the clock shows on the X display after the bound, and
# tumbra-idle waits no longer than that either; SIGTERM ends both at any time.
start_saver
wait_until "$WAIT_LIMIT" eval '[ -n "$(window_of "$pid")" ]' ||
    fail "with the compositor stopped, /s shows nothing on X11: $(cat "$WORK/out")"
kill -TERM "$pid"
EXIT_LIMIT=$SIGNAL_LIMIT expect_exit "$pid" 0 "SIGTERM on X11 with the compositor stopped"
"${SESSION[@]}" "${program_env[@]}" "$home/bin/tumbra-idle" --timeout 2 >"$WORK/out" 2>&1 &
idle_pid=$!
wait_until "$WAIT_LIMIT" catching "$idle_pid" tumbra-idle || fail "tumbra-idle never catches SIGTERM"
kill -TERM "$idle_pid"
EXIT_LIMIT=$SIGNAL_LIMIT expect_exit "$idle_pid" 0 "SIGTERM on tumbra-idle with the compositor stopped"
idle_pid=""
kill -CONT "$sway_pid"
pid=""

# --- tumbra-idle --------------------------------------------------------------------------------
started=$(now)
"${SESSION[@]}" "${program_env[@]}" "$home/bin/tumbra-idle" --timeout 2 >"$WORK/out" 2>&1 &
idle_pid=$!
on_exit 'end_process "$idle_pid"'
wait_until "$WAIT_LIMIT" clock_and_cover || fail_now "tumbra-idle started no saver"
idle_for=$(elapsed_since "$started")
echo "the saver showed after ${idle_for}s of idle time"
awk -v t="$idle_for" 'BEGIN { exit !(t >= 2) }' || fail "the saver showed after ${idle_for}s, before 2s"
first=$(savers)
[ -n "$first" ] || fail_now "the clock shows, but no saver runs"
type_key
wait_until "$WAIT_LIMIT" eval '[ "$(savers)" != "$first" ]' || fail_now "the key did not end the saver"
# The next idle time starts a new one.
wait_until "$WAIT_LIMIT" eval '[ -n "$(savers)" ] && [ "$(savers)" != "$first" ]' ||
    fail_now "no saver after the next idle time"
wait_until "$WAIT_LIMIT" clock_and_cover || fail "the second saver shows no clock"
second=$(savers)
# One tumbra-idle a session: a second one says so and ends.
"${SESSION[@]}" "${program_env[@]}" "$home/bin/tumbra-idle" --timeout 2 >"$WORK/second-out" 2>&1 &
expect_exit $! 1 "a second tumbra-idle"
grep -q 'another tumbra-idle already runs' "$WORK/second-out" ||
    fail "a second tumbra-idle says nothing of the first: $(cat "$WORK/second-out")"
kill -TERM "$idle_pid"
# tumbra-idle waits for its saver to end, and ends it itself after a grace time.
EXIT_LIMIT=$SIGNAL_LIMIT expect_exit "$idle_pid" 0 "tumbra-idle after SIGTERM"
idle_pid=""
for p in $second; do process_gone "$p" || fail "saver $p left after tumbra-idle ended"; done
expect_no_reports "tumbra-idle and its savers"

# A saver that cannot start, or ends at once with an error: tumbra-idle says so and names it.
mkdir -p "$home/broken"
cp "$home/bin/tumbra-idle" "$home/broken/"
printf '#!/bin/sh\nexit 1\n' >"$home/broken/Tumbra.scr"
for broken in "not executable" "exit code 1"; do
    case $broken in
        "not executable") chmod 0644 "$home/broken/Tumbra.scr"; expected="cannot start $home/broken/Tumbra.scr" ;;
        *) chmod 0755 "$home/broken/Tumbra.scr"; expected="the saver $home/broken/Tumbra.scr ended with exit code 1" ;;
    esac
    chown -R "$HOST_USER" "$home/broken"
    "${SESSION[@]}" "${program_env[@]}" "$home/broken/tumbra-idle" --timeout 1 >"$WORK/out" 2>&1 &
    idle_pid=$!
    wait_until "$WAIT_LIMIT" grep -qF "$expected" "$WORK/out" ||
        fail "a saver that is $broken: no word of it: $(cat "$WORK/out")"
    kill -TERM "$idle_pid"
    EXIT_LIMIT=$SIGNAL_LIMIT expect_exit "$idle_pid" 0 "tumbra-idle with a saver that is $broken"
    idle_pid=""
done

# --- the clock on every monitor -----------------------------------------------------------------
# Each output shows the whole clock in the stored colours, and no cover; an output added (of
# another size) gets a clock of its own.
cp "$home/config/tumbra/registry.ini" "$WORK/registry.before"
printf '[Software/Tumbra]\nMonitors=1\n' >>"$home/config/tumbra/registry.ini"
start_saver
wait_until "$WAIT_LIMIT" clock_everywhere || fail "every monitor: not every output shows the clock: $(screens)"
[ "$(covers)" -eq 0 ] || fail "every monitor: $(covers) covers"
as_session swaymsg create_output >/dev/null || fail "sway cannot add an output"
wait_until "$WAIT_LIMIT" eval 'outputs | grep -qx HEADLESS-4' || fail "no output HEADLESS-4"
wait_until "$WAIT_LIMIT" shows_clock HEADLESS-4 ||
    fail "every monitor: the output added shows no clock: $(output_colours HEADLESS-4 | head -3)"
clock_everywhere || fail "every monitor: not every output shows the clock after one came: $(screens)"
[ "$(covers)" -eq 0 ] || fail "every monitor: $(covers) covers after an output came"
type_key
expect_exit "$pid" 0 "a key on every monitor's clock"
pid=""
expect_no_reports "the clock on every monitor"
cp "$WORK/registry.before" "$home/config/tumbra/registry.ini"

# The compositor going away ends tumbra-idle with 1, and its saver; a saver of its own ends with 0.
"${SESSION[@]}" "${program_env[@]}" "$home/bin/Tumbra.scr" /s >"$WORK/saver-out" 2>&1 &
pid=$!
wait_until "$WAIT_LIMIT" clock_and_cover || fail "no clock before the compositor goes"
"${SESSION[@]}" "${program_env[@]}" "$home/bin/tumbra-idle" --timeout 1 >"$WORK/out" 2>&1 &
idle_pid=$!
wait_until "$WAIT_LIMIT" eval '[ -n "$(savers)" ]' || fail_now "tumbra-idle started no saver"
saver=$(savers)
end_process "$sway_pid"
sway_pid=""
expect_exit "$idle_pid" 1 "tumbra-idle without its compositor"
idle_pid=""
expect_exit "$pid" 0 "/s without its compositor"
pid=""
grep -q 'compositor has gone away' "$WORK/out" || fail "no word of the compositor: $(cat "$WORK/out")"
wait_until "$WAIT_LIMIT" process_gone "$saver" || fail "a saver outlived its compositor"
finish
