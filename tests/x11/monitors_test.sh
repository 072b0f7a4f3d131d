#!/usr/bin/env bash
# The full-screen clock on two monitors of one X screen: the clock on the primary one, black on
# the other, and nothing of the desktop anywhere; a key, a click and the mouse end it from either
# monitor, with one move count for both; monitors removed, added, moved and mirrored while it
# runs are followed; the cover is exact at a fractional scale; and another client's destruction
# of a cover ends it. With the clock on every monitor switched on in the key store, each monitor
# shows the whole clock in the stored colours, fitted to it, and a monitor added gets one.
# Xvfb cannot split its screen into monitors, so the test starts its own X server: Xorg with the
# dummy driver, on a free display, which usually needs root. When the server cannot start and the
# test does not run as root, it is skipped (exit code 77); as root, that fails the test.
# Needs TUMBRA_SCR, TUMBRA_REGION (tumbra_region) and TUMBRA_GRAB (tumbra_grab).
. "$(dirname "$0")/../lib.sh"
. "$(dirname "$0")/dummy_xorg.sh"

make_work monitors
find_faketime
write_settings "$WORK/Tumbra.ini"
name_in_key_store "$WORK/Tumbra.ini"

# The desktop's colour: a pixel of it on screen means something is not covered.
DESKTOP=3060a0
COVER="^$COVER_TITLE\$"

# --- the X server -------------------------------------------------------------------------------
XORG_PID=""
cannot_start() {
    if [ "$(id -u)" -ne 0 ]; then
        echo "SKIP: Xorg with the dummy driver needs root here: $1"
        exit 77
    fi
    echo "FAIL: $1" >&2
    [ -f "$WORK/xorg.log" ] && grep -E '\(EE\)' "$WORK/xorg.log" >&2
    exit 1
}
stop_xorg() {
    [ -n "$XORG_PID" ] || return 0
    kill "$XORG_PID" 2>/dev/null
    wait_until 10 process_gone "$XORG_PID" || kill -KILL "$XORG_PID" 2>/dev/null
    wait "$XORG_PID" 2>/dev/null
    XORG_PID=""
}
display_number() { head -n 1 "$WORK/display" 2>/dev/null; }
xorg_answers() { [ -n "$(display_number)" ] || ! kill -0 "$XORG_PID" 2>/dev/null; }

if ! command -v Xorg >/dev/null || [ ! -e /usr/lib/xorg/modules/drivers/dummy_drv.so ]; then
    cannot_start "Xorg or its dummy driver is not installed (scripts/install-deps.sh installs them)"
fi
dummy_xorg_conf 2560 1024 >"$WORK/xorg.conf"
# The server picks a free display number itself and writes it to the file once it listens.
exec {display_fd}>"$WORK/display"
Xorg -displayfd "$display_fd" -config "$WORK/xorg.conf" -logfile "$WORK/xorg.log" -noreset \
    -nolisten tcp -novtswitch -sharevts >"$WORK/xorg.out" 2>&1 &
XORG_PID=$!
exec {display_fd}>&-
on_exit stop_xorg
wait_until "$WAIT_LIMIT" xorg_answers
[ -n "$(display_number)" ] || cannot_start "Xorg did not start: $(tail -n 5 "$WORK/xorg.out")"
DISPLAY=":$(display_number)"
export DISPLAY LIBGL_ALWAYS_SOFTWARE=1
mkdir -m 0700 "$WORK/runtime"
export XDG_RUNTIME_DIR="$WORK/runtime"
wait_until "$WAIT_LIMIT" xdpyinfo >/dev/null 2>&1 || cannot_start "Xorg does not answer"

# A key whose press ends the program is never released by xdotool: no repeat of it then.
xset r off
xsetroot -solid "#$DESKTOP"
xrandr --newmode "1280x720_60" 74.48 1280 1336 1472 1664 720 721 724 746 -HSync +Vsync
xrandr --addmode DUMMY1 1280x720_60
xrandr --addmode DUMMY1 1280x960
xrandr --output DUMMY0 --mode 1280x960 --primary
second_on() { xrandr --output DUMMY1 --mode 1280x720_60 --right-of DUMMY0; }
second_on

# The monitors RandR lists, one a line: "NAME WIDTHxHEIGHT+X+Y".
monitors() {
    xrandr --listmonitors | awk 'NR > 1 { g = $3; gsub(/\/[0-9]+/, "", g); print $4, g }'
}
monitor_geometry() { monitors | awk -v n="$1" '$1 == n { print $2 }'; }
[ "$(monitors | wc -l)" -eq 2 ] || cannot_start "RandR lists no two monitors: $(monitors)"
PRIMARY=$(monitor_geometry DUMMY0)
SECOND=$(monitor_geometry DUMMY1)
echo "monitors: DUMMY0 $PRIMARY, DUMMY1 $SECOND"

# --- the program --------------------------------------------------------------------------------
# start_saver [VARIABLE=VALUE...]: the full-screen clock, with the variables given.
start_saver() {
    env "$@" XDG_CONFIG_HOME="$WORK/config" FAKETIME="@2026-03-04 10:37:20" \
        FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD="$FAKETIME_LIB${LD_PRELOAD:+:$LD_PRELOAD}" \
        "$TUMBRA_SCR" /s >"$WORK/out" 2>&1 &
    pid=$!
}
# The program's visible cover windows, one id a line, and every cover window, mapped or not.
covers() { xdotool search --onlyvisible --name "$COVER" 2>/dev/null; }
any_cover_window() { xwininfo -root -children 2>/dev/null | grep -qF "\"$COVER_TITLE\""; }
# covered_by_one GEOMETRY: exactly one cover shows, with this geometry.
covered_by_one() {
    local ids
    ids=$(covers)
    [ "$(wc -w <<<"$ids")" -eq 1 ] && [ "$(geometry_of "$ids")" = "$1" ]
}
# saver_shows WHAT: the clock covers the primary monitor and one cover the other.
saver_shows() {
    wait_until "$WAIT_LIMIT" eval '[ -n "$(full_screen_window)" ]' ||
        { fail "$1: no clock: $(cat "$WORK/out")"; return 1; }
    wait_until "$WAIT_LIMIT" covered_by_one "$SECOND" ||
        { fail "$1: the other monitor is not covered: $(covers | while read -r w; do geometry_of "$w"; echo; done)"; return 1; }
}
cover_id() { covers | head -1; }
# find_cover: COVER_ID is the visible cover's id. A search of the window tree while the program
# makes or drops windows of its own can come back empty: it is asked until it answers.
find_cover() {
    COVER_ID=$(cover_id)
    [ -n "$COVER_ID" ]
}
# saver_shows_cover WHAT: as saver_shows, and COVER_ID is the cover.
saver_shows_cover() {
    saver_shows "$1" || return 1
    wait_until "$WAIT_LIMIT" find_cover || { fail "$1: no cover found"; return 1; }
}

# region GEOMETRY [COLOUR]: what the screen shows there (see tumbra_region).
region() {
    local g=$1 w h x y
    w=${g%%x*} g=${g#*x}
    h=${g%%+*} g=${g#*+}
    x=${g%%+*} y=${g#*+}
    "$TUMBRA_REGION" "$x" "$y" "$w" "$h" "${2:-$DESKTOP}"
}
# all_black GEOMETRY: every pixel there is black.
all_black() {
    local r
    read -r -a r <<<"$(region "$1")"
    [ "${r[3]:-1}" -eq 0 ]
}
# shows_clock GEOMETRY: several colours there, none of the desktop's.
shows_clock() {
    local r
    read -r -a r <<<"$(region "$1")"
    [ "${r[5]:-0}" -ge 3 ] && [ "${r[7]:-1}" -eq 0 ]
}
# ended WHAT: the saver ends with 0 and without a sanitizer's report.
ended() {
    expect_exit "$pid" 0 "$1"
    expect_no_reports "$1"
}
expect_screen() {
    wait_until "$WAIT_LIMIT" shows_clock "$PRIMARY" ||
        fail "$1: the primary monitor shows no clock or the desktop: $(region "$PRIMARY")"
    wait_until "$WAIT_LIMIT" all_black "$SECOND" ||
        fail "$1: the other monitor is not black: $(region "$SECOND")"
}
# A point inside the other monitor, N pixels right and down from its corner.
second_point() {
    local x=${SECOND#*+}
    echo "$((${x%+*} + $1)) $((${x#*+} + $2))"
}

# monitors_switch VALUE SETTINGS: the key store names the settings file SETTINGS and holds VALUE
# as the switch of the clock on every monitor.
monitors_switch() {
    name_in_key_store "$2"
    printf '[Software/Tumbra]\nMonitors=%s\n' "$1" >>"$WORK/config/tumbra/registry.ini"
}
# The clocks on the other monitors, one visible window id a line, and every such window.
clocks() { xdotool search --onlyvisible --name "^$MONITOR_CLOCK_TITLE\$" 2>/dev/null; }
any_clock_window() { xwininfo -root -children 2>/dev/null | grep -qF "\"$MONITOR_CLOCK_TITLE\""; }
# second_clock: exactly one other clock shows, over the other monitor.
second_clock() {
    local ids
    ids=$(clocks)
    [ "$(wc -w <<<"$ids")" -eq 1 ] && [ "$(geometry_of "$ids")" = "$SECOND" ]
}
# monitor_point GEOMETRY Y Z: the screen point "X,Y" of the drums' plane point (Y to the right,
# Z up) in a clock fitted to the monitor GEOMETRY, whose view spans 10.5 units of that plane
# across the monitor's shorter side.
monitor_point() {
    local g=$1 w h x y
    w=${g%%x*} g=${g#*x}
    h=${g%%+*} g=${g#*+}
    x=${g%%+*} y=${g#*+}
    awk -v w="$w" -v h="$h" -v x="$x" -v y="$y" -v sy="$2" -v sz="$3" 'BEGIN {
        k = (w < h ? w : h) / 10.5
        printf "%d,%d", x + w / 2 + sy * k, y + h / 2 - sz * k }'
}
# fitted_clock GEOMETRY: what a two-drum clock fitted to that monitor shows at some points, one
# "X,Y RRGGBB" a line: the stored green frame and blue panel, black between and around the drums.
fitted_clock() {
    local g=$1
    printf '%s\n' "$(monitor_point "$g" -4.0 0) 00ff00" "$(monitor_point "$g" 4.0 0) 00ff00" \
        "$(monitor_point "$g" -2.25 2.8) 00ff00" "$(monitor_point "$g" 2.25 -2.8) 00ff00" \
        "$(monitor_point "$g" -3.6 2.3) 0000ff" "$(monitor_point "$g" 0 0) 000000" \
        "$(monitor_point "$g" -4.4 0) 000000" "$(monitor_point "$g" 4.4 0) 000000" \
        "$(monitor_point "$g" 2.25 3.2) 000000"
}
# points_show "X,Y RRGGBB"...: each point of the screen, on any monitor, shows its colour (read
# straight from the X server).
points_show() {
    local line point r
    for line in "$@"; do
        point=${line% *}
        read -r -a r <<<"$("$TUMBRA_REGION" "${point%,*}" "${point#*,}" 1 1 "${line#* }")"
        [ "${r[7]:-0}" -eq 1 ] || return 1
    done
}
# wait_for_points WHAT "X,Y RRGGBB"...: the screen comes to show these colours (a drum may first
# have to turn); a failure names the points that differ.
wait_for_points() {
    local what=$1 line wrong=""
    shift
    wait_until "$WAIT_LIMIT" points_show "$@" && return
    for line in "$@"; do
        points_show "$line" || wrong+="$line; "
    done
    fail "$what: the screen differs at $wrong"
}

# --- the cases ----------------------------------------------------------------------------------
# The clock on the primary monitor, black on the other (the clock on every monitor switched off);
# the cover keeps off the task bar, stays on top, has no border and no pointer.
monitors_switch 0 "$WORK/Tumbra.ini"
xdotool mousemove 100 100
start_saver
if saver_shows_cover "start"; then
    [ "$(geometry_of "$(full_screen_window)")" = "$PRIMARY" ] ||
        fail "the clock is $(geometry_of "$(full_screen_window)"), not on the primary $PRIMARY"
    expect_saver_hints "$COVER_ID" "the cover"
    expect_screen "start"
    # shellcheck disable=SC2046 # two words: x and y
    xdotool mousemove $(second_point 300 300)
    [ "$("$TUMBRA_GRAB" --cursor)" = "cursor blank" ] || fail "the pointer shows over the cover"
fi
xdotool key shift
ended "a key after the start"
[ -z "$(clocks)" ] || fail "a clock on the other monitor with the switch off"

# The clock on every monitor: the whole clock on each, in the stored colours (a blue panel, a
# green frame), each fitted to its own monitor, and no cover. The other monitor's clock keeps
# off the task bar, stays on top, has no border; removed, that monitor loses its clock, added
# again, it gets one; a click over it ends the saver.
printf '\x00\x00\x00\x00\xff\x00\x00\xff\x00\x00\xff\xff\xff\x00\x00\x00\x00\x00\x00\x00\x00\x00' \
    >"$WORK/coloured.ini"
monitors_switch 1 "$WORK/coloured.ini"
start_saver
if wait_until "$WAIT_LIMIT" eval '[ -n "$(full_screen_window)" ]' &&
    wait_until "$WAIT_LIMIT" second_clock; then
    [ "$(geometry_of "$(full_screen_window)")" = "$PRIMARY" ] ||
        fail "every monitor: the saver's clock is $(geometry_of "$(full_screen_window)")"
    [ -z "$(covers)" ] || fail "every monitor: a cover shows"
    expect_saver_hints "$(clocks)" "the other monitor's clock"
    mapfile -t expected < <(fitted_clock "$PRIMARY" && fitted_clock "$SECOND")
    wait_for_points "the clock on both monitors" "${expected[@]}"

    xrandr --output DUMMY1 --off
    wait_until "$WAIT_LIMIT" eval '! any_clock_window' ||
        fail "a clock window stays after its monitor went: $(clocks)"
    second_on
    wait_until "$WAIT_LIMIT" second_clock || fail "the monitor added shows no clock of its own"
    mapfile -t expected < <(fitted_clock "$SECOND")
    wait_for_points "the clock on the monitor added" "${expected[@]}"
    [ -z "$(covers)" ] || fail "every monitor: a cover shows over the monitor added"
else
    fail "every monitor: no clock on each monitor: $(cat "$WORK/out")"
fi
# shellcheck disable=SC2046 # two words: x and y
xdotool mousemove $(second_point 400 300) click 1
ended "a click on the other monitor's clock"
name_in_key_store "$WORK/Tumbra.ini"

# A key and a click with the pointer, and the focus, on the other monitor.
for input in key click; do
    # shellcheck disable=SC2046
    xdotool mousemove $(second_point 400 300)
    start_saver
    if saver_shows_cover "$input"; then
        xdotool windowfocus --sync "$COVER_ID"
        sleep 0.5 # the program takes in the focus
        kill -0 "$pid" 2>/dev/null || fail "$input: the saver ended before the $input"
        case $input in
            key) xdotool key a keyup a ;;
            click) xdotool click 1 ;;
        esac
    fi
    ended "a $input on the other monitor"
done

# Moves on both monitors, in turn, are one count: ten are let pass, the eleventh ends the saver.
# shellcheck disable=SC2046
xdotool mousemove $(second_point 50 50)
start_saver
if saver_shows "moves"; then
    for i in $(seq 1 10); do
        if [ $((i % 2)) -eq 1 ]; then
            # shellcheck disable=SC2046
            xdotool mousemove $(second_point $((100 + 37 * i)) $((80 + 23 * i)))
        else
            xdotool mousemove $((100 + 37 * i)) $((80 + 23 * i))
        fi
    done
    sleep 1 # the tenth move arrives; a saver that counts wrong ends meanwhile
    kill -0 "$pid" 2>/dev/null || fail "moves: the saver ended before the eleventh move"
    # shellcheck disable=SC2046
    xdotool mousemove $(second_point 700 500)
fi
ended "the eleventh move, on the other monitor"

# The other monitor removed, added again, moved, and mirroring the primary one.
xdotool mousemove 100 100
start_saver
if saver_shows "changes"; then
    # Moves, some of which the toolkit misses.
    for place in 1280x100 1280x200 1280x0; do
        xrandr --output DUMMY1 --pos "$place"
        SECOND=$(monitor_geometry DUMMY1)
        wait_until "$WAIT_LIMIT" covered_by_one "$SECOND" ||
            fail "the cover did not follow its monitor to $SECOND: $(geometry_of "$(cover_id)")"
        expect_screen "a monitor moved to $place"
    done

    xrandr --output DUMMY1 --off
    wait_until "$WAIT_LIMIT" eval '! any_cover_window' ||
        fail "a cover window stays after its monitor went: $(covers)"
    [ "$(geometry_of "$(full_screen_window)")" = "$PRIMARY" ] ||
        fail "the clock moved when the other monitor went: $(geometry_of "$(full_screen_window)")"

    second_on
    wait_until "$WAIT_LIMIT" covered_by_one "$SECOND" || fail "the monitor added is not covered"
    expect_screen "a monitor added"


    # Two monitors showing the same place: the clock shows on both, no cover hides it.
    xrandr --output DUMMY1 --mode 1280x960 --same-as DUMMY0
    wait_until "$WAIT_LIMIT" eval '[ -z "$(covers)" ]' || fail "a cover over the mirrored clock"
    wait_until "$WAIT_LIMIT" shows_clock "$PRIMARY" || fail "the mirrored monitor hides the clock"

    # The other monitor larger than the primary one, at the same place: its cover lies below the
    # clock, and covers the strip the clock leaves.
    xrandr --output DUMMY1 --mode 1280x1024 --pos 0x0
    wait_until "$WAIT_LIMIT" covered_by_one 1280x1024+0+0 || fail "the larger monitor is not covered"
    wait_until "$WAIT_LIMIT" shows_clock "$PRIMARY" || fail "the larger monitor hides the clock"
    wait_until "$WAIT_LIMIT" all_black 1280x64+0+960 ||
        fail "the larger monitor's own strip is not black: $(region 1280x64+0+960)"
    kill -0 "$pid" 2>/dev/null || fail "the saver ended: $(cat "$WORK/out")"
fi
xdotool key shift
ended "a key after the monitors changed"
second_on
SECOND=$(monitor_geometry DUMMY1)

# The primary monitor removed: the clock goes to the one left, wherever RandR puts it.
start_saver
if saver_shows "primary removed"; then
    xrandr --output DUMMY0 --off
    left=$(monitor_geometry DUMMY1)
    wait_until "$WAIT_LIMIT" eval '[ "$(geometry_of "$(full_screen_window)")" = "$left" ]' ||
        fail "the clock is $(geometry_of "$(full_screen_window)") after the primary went, not $left"
    wait_until "$WAIT_LIMIT" eval '! any_cover_window' || fail "a cover stays over the clock"
    wait_until "$WAIT_LIMIT" shows_clock "$left" || fail "the monitor left shows no clock"
fi
xdotool key shift
ended "a key after the primary went"
xrandr --output DUMMY0 --mode 1280x960 --primary --pos 0x0
second_on
SECOND=$(monitor_geometry DUMMY1)

# At a fractional scale the cover still takes every device pixel of its monitor.
start_saver QT_SCALE_FACTOR=1.75
if saver_shows "scale 1.75"; then
    wait_until "$WAIT_LIMIT" all_black "$SECOND" ||
        fail "scale 1.75: the other monitor is not black: $(region "$SECOND")"
fi
xdotool key shift
ended "a key at scale 1.75"

# Another client destroys the cover (a window manager's kill): the monitor would show the
# desktop, so the saver ends, as it does when its clock's window goes.
start_saver
saver_shows_cover "cover closed" && xdotool windowclose "$COVER_ID"
ended "the cover destroyed by another client"

# Nothing is left: no program, and the X server ends with the test.
stop_xorg
expect_no_orphans "at the end"
finish
