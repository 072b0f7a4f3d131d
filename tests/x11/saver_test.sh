#!/usr/bin/env bash
# The full-screen clock as a user starts it ("Tumbra.scr /s"), driven with real X input.
# Usage: saver_test.sh PROGRAM GRAB CASE
#   CASE: screen | stored | moves | key | click | wheel | flag | setup-failure | need-palette |
#         window-closed | output-off | focus-taken | grab-held | clock-moved |
#         screen-care
#   (need-palette needs a display of 16-bit colour only; focus-taken and grab-held need
#   TUMBRA_TEST_HOST, the test host program of the preview tests)
# (signals_test.sh covers the termination signals.)
# Needs an X display (scripts/xvfb.sh gives one); exits 77 (skipped) without one.
. "$(dirname "$0")/../lib.sh"
TUMBRA_SCR=$1
TUMBRA_GRAB=$2
case_name=$3
require_display

make_work saver
show_on_failure "$WORK/out"
pid=""
on_exit 'end_process "$pid"'
on_exit 'xset s default 2>/dev/null'
faketime_env "@2026-03-04 10:37:20"

# Starts the saver with a fixed time of day and no user settings.
# Arguments after "/s" are given too.
start_saver() {
    env XDG_CONFIG_HOME="$WORK/config" "${FAKETIME_ENV[@]}" "$TUMBRA_SCR" /s "$@" >"$WORK/out" 2>&1 &
    pid=$!
}
# saver_window [TITLE]: WINDOW is the saver's window titled TITLE (the clock's unless given); the
# test ends when none shows.
saver_window() {
    local title=${1:-$SAVER_TITLE}
    wait_for_window "$title" "$pid" && return
    process_gone "$pid" && fail_now "the saver ended before its window showed"
    fail_now "no window named $title within ${WAIT_LIMIT}s"
}
expect_running() {
    process_gone "$pid" && fail_now "the saver ended"
    return 0
}
# The saver ends with exit code 0.
saver_ends() {
    expect_exit "$pid" 0 "$case_name"
    pid=""
}

# wait_for_geometry WINDOW GEOMETRY: the window comes to cover GEOMETRY ("WIDTHxHEIGHT+X+Y").
wait_for_geometry() {
    wait_until "$WAIT_LIMIT" has_geometry "$1" "$2" ||
        fail_now "the window is $(geometry_of "$1"), expected $2"
}
# key_until_gone: the saver has ended, or gets a key and a fifth of a second.
key_until_gone() { process_gone "$pid" || { xdotool key a; sleep 0.2; false; }; }
# server_saver_is STATE: the X server's own saver is "on" or "off".
server_saver_is() { [ "$(xssstate -s)" = "$1" ]; }

read -r screen_w screen_h < <(screen_size)

case "$case_name" in
    screen)
        # Covers the screen, keeps off the task bar, stays on top, shows no cursor, and shows
        # the clock: two drums in the default colours, nothing between or around them.
        xdotool mousemove 300 300
        start_saver
        saver_window
        info=$(xwininfo -id "$WINDOW")
        grep -q 'Absolute upper-left X:  0$' <<<"$info" || fail "not at the left edge: $info"
        grep -q 'Absolute upper-left Y:  0$' <<<"$info" || fail "not at the top edge: $info"
        grep -q "Width: $screen_w\$" <<<"$info" || fail "not the screen's width: $info"
        grep -q "Height: $screen_h\$" <<<"$info" || fail "not the screen's height: $info"
        expect_saver_hints "$WINDOW" "the window"
        [ "$("$TUMBRA_GRAB" --cursor)" = "cursor blank" ] || fail "the cursor shows over the saver"
        wait_for_screen "the expected clock" \
            "$(scene_point -4.0 0) 1e1e1e" "$(scene_point 4.0 0) 1e1e1e" \
            "$(scene_point -2.25 2.8) 1e1e1e" "$(scene_point 2.25 -2.8) 1e1e1e" \
            "$(scene_point -3.6 2.3) 0f0f0f" "$(scene_point 0 0) 000000" \
            "$(scene_point -4.4 0) 000000" "$(scene_point 4.4 0) 000000" \
            "$(scene_point 2.25 3.2) 000000" "$(scene_point 2.25 -3.2) 000000"
        kill -TERM "$pid"
        saver_ends
        ;;

    stored)
        # A stored settings file, named by the key store: seconds on, a blue inner panel and a
        # green frame. Three drums stand at -4.5, 0 and 4.5.
        printf '\x01\x01\x00\x00\xff\x00\x00\xff\x00\x00\xff\xff\xff\x00\x0b\x00\x00\x00DejaVu Sans\x01\x00\x00\x00' \
            >"$WORK/stored.ini"
        name_in_key_store "$WORK/stored.ini"
        cp "$WORK/stored.ini" "$WORK/stored.before"
        start_saver
        saver_window
        expected=()
        for y in -4.5 0 4.5; do
            expected+=("$(scene_point "$(awk -v y="$y" 'BEGIN{print y - 1.9}')" 0) 00ff00"
                "$(scene_point "$(awk -v y="$y" 'BEGIN{print y + 1.9}')" 0) 00ff00"
                "$(scene_point "$(awk -v y="$y" 'BEGIN{print y - 1.6}')" 2.6) 0000ff")
        done
        expected+=("$(scene_point -6.7 0) 000000" "$(scene_point 6.7 0) 000000")
        wait_for_screen "the stored settings" "${expected[@]}"
        kill -TERM "$pid"
        saver_ends
        cmp -s "$WORK/stored.ini" "$WORK/stored.before" ||
            fail "the saver changed the settings file"
        ;;

    screen-care)
        # The switch in the key store moves the whole clock round a circle of 16 pixels (1.5 %
        # of 1080) with the time of day: at 10:37:20 near its lowest point, at 10:42:20 near its
        # highest. Off, the clock stands exactly where it always does.
        [ "$screen_h" = 1080 ] || fail_now "needs a screen 1080 pixels high, not $screen_h"
        mkdir -p "$WORK/config/tumbra"
        # extent_is TOP_MIN TOP_MAX: the clock's drums (every pixel not black) span the width
        # and height they do unmoved, their left edge within 5 pixels of it, their top edge TOP_MIN
        # to TOP_MAX pixels below where it is unmoved (negative: above).
        extent_is() {
            local l t r b
            read -r l t r b < <(screen_colors extent)
            [ "$l" != none ] || return 1
            [ "$((r - l)) $((b - t))" = "$((still_r - still_l)) $((still_b - still_t))" ] &&
                [ $((l - still_l)) -ge -5 ] && [ $((l - still_l)) -le 5 ] &&
                [ $((t - still_t)) -ge "$1" ] && [ $((t - still_t)) -le "$2" ]
        }
        show_extent() { echo "the clock spans $(screen_colors extent) (unmoved $still_l $still_t $still_r $still_b)"; }

        printf '[Software/Tumbra]\nScreenCare=0\nMonitors=0\n' >"$WORK/config/tumbra/registry.ini"
        start_saver
        saver_window
        wait_for_screen "the expected clock" \
            "$(scene_point -4.0 0) 1e1e1e" "$(scene_point 4.0 0) 1e1e1e" \
            "$(scene_point -2.25 2.8) 1e1e1e" "$(scene_point 2.25 -2.8) 1e1e1e" \
            "$(scene_point -3.6 2.3) 0f0f0f" "$(scene_point 0 0) 000000" \
            "$(scene_point -4.4 0) 000000" "$(scene_point 4.4 0) 000000" \
            "$(scene_point 2.25 3.2) 000000" "$(scene_point 2.25 -3.2) 000000"
        # The drums may still be in their first turn: the place counts once two looks a fifth
        # of a second apart agree.
        settled_extent() {
            local last
            last=$(screen_colors extent)
            sleep 0.2
            read -r still_l still_t still_r still_b < <(screen_colors extent)
            [ "$still_l" != none ] && [ "$still_l $still_t $still_r $still_b" = "$last" ]
        }
        wait_until "$WAIT_LIMIT" settled_extent || fail_now "the unmoved clock never stands still"
        kill -TERM "$pid"
        saver_ends

        printf '[Software/Tumbra]\nScreenCare=1\n' >"$WORK/config/tumbra/registry.ini"
        start_saver
        saver_window
        wait_until "$WAIT_LIMIT" extent_is 12 17 || fail "at 10:37 not moved down: $(show_extent)"
        kill -TERM "$pid"
        saver_ends

        # The launcher's option for one run stands in for the stored switch.
        start_saver --screen-care=0
        saver_window
        wait_until "$WAIT_LIMIT" extent_is 0 0 || fail "--screen-care=0 moved it: $(show_extent)"
        kill -TERM "$pid"
        saver_ends

        faketime_env "@2026-03-04 10:42:20"
        start_saver
        saver_window
        wait_until "$WAIT_LIMIT" extent_is -17 -12 || fail "at 10:42 not moved up: $(show_extent)"
        kill -TERM "$pid"
        saver_ends

        printf '[Software/Tumbra]\nScreenCare=0\n' >"$WORK/config/tumbra/registry.ini"
        start_saver --screen-care=1
        saver_window
        wait_until "$WAIT_LIMIT" extent_is -17 -12 ||
            fail "--screen-care=1 did not move it: $(show_extent)"
        kill -TERM "$pid"
        saver_ends
        ;;

    moves)
        # Ten moves to new points are tolerated; the eleventh ends the saver.
        xdotool mousemove 10 10
        start_saver
        saver_window
        for i in $(seq 1 10); do
            xdotool mousemove $((100 + 37 * i)) $((80 + 23 * i))
        done
        # Give the tenth move time to arrive; a saver that counted wrong ends in the meantime.
        sleep 1
        expect_running
        xdotool mousemove 900 700
        saver_ends
        ;;

    key)
        start_saver
        saver_window
        xdotool key shift
        saver_ends
        ;;

    click)
        xdotool mousemove 500 400
        start_saver
        saver_window
        # A press where the pointer already is: no move comes with it.
        xdotool click 3
        saver_ends
        ;;

    wheel)
        # A wheel turn, up or sideways, is a button like any other.
        for button in 4 6; do
            xdotool mousemove 500 400
            start_saver
            saver_window
            xdotool click "$button"
            saver_ends
        done
        ;;

    flag)
        # The server's own saver starts after two idle seconds, except while ours runs.
        xset s 2 0
        start_saver
        saver_window
        xdotool mousemove 200 200 mousemove 210 210
        sleep 3 # idle time is what is tested here
        expect_running
        server_saver_is off || fail "the server's saver started while ours ran"
        kill -TERM "$pid"
        saver_ends
        wait_until "$WAIT_LIMIT" server_saver_is on ||
            fail "the server's saver did not start after ours ended"
        ;;

    setup-failure)
        # Without any OpenGL the first tick shows the set-up error and the program ends with 0.
        QT_XCB_GL_INTEGRATION=none start_saver
        saver_window Error
        expect_running
        # The box has the keyboard; its OK button takes the Return.
        xdotool windowfocus --sync "$WINDOW" key Return
        saver_ends
        ;;

    need-palette)
        # A display of 16-bit colour: the same box and end, from the format the server gives.
        depth=$(xdpyinfo | awk '/depth of root window/ { print $5 }')
        [ "$depth" = 16 ] || fail_now "the display is not 16-bit but $depth-bit"
        start_saver
        saver_window Error
        expect_running
        xdotool windowfocus --sync "$WINDOW" key Return
        saver_ends
        ;;

    window-closed)
        # Another client destroys the window (a window manager's kill): the program ends at once
        # with 0, and the X server's own saver is free again.
        xset s 1 0
        start_saver
        saver_window
        xdotool windowclose "$WINDOW"
        saver_ends
        xset s reset
        wait_until "$WAIT_LIMIT" server_saver_is on || fail "the server's saver is still held off"
        expect_no_reports "window closed"
        ;;

    output-off)
        # Started while the screen's output is off, the window covers the whole X screen; it
        # follows the screen when the output comes on in another mode and when the mode
        # changes. (xrandr then fails to shrink the screen to nothing, which X servers refuse;
        # the output is off all the same.)
        on_exit 'xrandr --output screen --mode "${screen_w}x${screen_h}" 2>/dev/null'
        xrandr --output screen --off 2>/dev/null
        xrandr | grep -q '^screen connected [0-9]' && fail_now "the output is still on: $(xrandr)"
        start_saver
        saver_window
        wait_for_geometry "$WINDOW" "${screen_w}x${screen_h}+0+0"
        xrandr --newmode tumbra-test 74.48 1280 1336 1472 1664 720 721 724 746 -hsync +vsync \
            2>/dev/null
        xrandr --addmode screen tumbra-test 2>/dev/null
        xrandr --output screen --mode tumbra-test || fail_now "xrandr cannot set the new mode"
        wait_for_geometry "$WINDOW" "1280x720+0+0"
        xrandr --output screen --mode "${screen_w}x${screen_h}" ||
            fail_now "xrandr cannot set the first mode again"
        wait_for_geometry "$WINDOW" "${screen_w}x${screen_h}+0+0"
        expect_running
        xdotool key shift
        saver_ends
        ;;

    focus-taken)
        # Another program's window takes the keyboard focus while the clock runs: a key still
        # ends the clock, and so does a click.
        for input in key click; do
            xdotool mousemove 500 400
            start_saver
            saver_window
            start_host 200 150
            xdotool windowfocus --sync "$HOST_ID"
            [ "$(xdotool getwindowfocus)" = "$HOST_ID" ] || fail_now "the other window has no focus"
            if [ "$input" = key ]; then xdotool key a; else xdotool click 1; fi
            saver_ends
            stop_host
        done
        ;;

    grab-held)
        # Another program holds the keyboard and the pointer when the clock starts and lets go a
        # moment later: the clock takes them then, and a key ends it although the other window
        # has the focus.
        start_host 200 150
        host_cmd grab
        [ "$HOST_ANSWER" = "grabbed" ] || fail_now "the other program could not grab: $HOST_ANSWER"
        start_saver
        saver_window
        sleep 0.5 # the saver's first tries meet the other grab
        host_cmd ungrab
        xdotool windowfocus --sync "$HOST_ID"
        wait_until "$WAIT_LIMIT" key_until_gone
        saver_ends
        ;;

    clock-moved)
        # The wall clock set forward while the two-drum clock stands still between its minutes
        # shows at once (a clock asleep until its next minute would take most of a minute), and
        # so does the clock set back while the program is stopped, after it continues. The time
        # comes from libfaketime's timestamp file, read at every look at the clock. What the
        # clock shows at each time is the screen of a clock started there.
        show_shot() { md5sum <"$WORK/shot.png"; }
        shot() { screen_colors >/dev/null && show_shot; }
        # settled_shot: SHOT is the screen once two looks half a second apart agree.
        settled_shot() {
            local last
            last=$(shot)
            sleep 0.5
            SHOT=$(shot)
            [ "$SHOT" = "$last" ]
        }
        shows() { [ "$(shot)" = "$1" ]; }
        frame=("$(scene_point -2.25 2.8) 1e1e1e" "$(scene_point 2.25 -2.8) 1e1e1e")
        stamp=$WORK/clock
        FAKETIME_ENV=(FAKETIME_TIMESTAMP_FILE="$stamp" FAKETIME_NO_CACHE=1
            FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD="$FAKETIME_LIB${LD_PRELOAD:+:$LD_PRELOAD}")
        # within LIMIT WHAT EXPECTED: the screen comes to show EXPECTED within LIMIT seconds.
        within() {
            local t0
            t0=$(now)
            wait_until "$1" shows "$3" || { fail "$2: not shown within $1 s"; return; }
            echo "$2: shown after $(elapsed_since "$t0") s"
        }
        echo "@2026-03-04 10:52:02" >"$stamp"
        start_saver
        saver_window
        wait_for_screen "the clock at 10:52" "${frame[@]}"
        wait_until "$WAIT_LIMIT" settled_shot || fail_now "the clock at 10:52 never stands still"
        at52=$SHOT
        kill -TERM "$pid"
        saver_ends

        echo "@2026-03-04 10:37:02" >"$stamp"
        start_saver
        saver_window
        wait_for_screen "the clock at 10:37" "${frame[@]}"
        wait_until "$WAIT_LIMIT" settled_shot || fail_now "the clock at 10:37 never stands still"
        at37=$SHOT
        [ "$at37" != "$at52" ] || fail_now "10:37 and 10:52 look the same"
        sleep 2 # the clock falls asleep
        # Fifteen minutes forward: the minute drum turns to 52 within seconds, not at 10:38.
        echo "@2026-03-04 10:52:02" >"$stamp"
        within 20 "set forward" "$at52"
        sleep 2
        kill -STOP "$pid"
        echo "@2026-03-04 10:37:02" >"$stamp"
        sleep 2
        kill -CONT "$pid"
        within 20 "set back while stopped, after the continue" "$at37"
        expect_running
        kill -TERM "$pid"
        saver_ends
        ;;

    *)
        fail_now "unknown case $case_name"
        ;;
esac
finish
