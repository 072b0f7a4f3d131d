#!/usr/bin/env bash
# The Windows program under Wine, started as Windows starts it and driven by real X input on the
# test server. Run by ctest under scripts/test-windows.sh, which gives the display, the Wine
# prefix and its running server.
# Usage: e2e_test.sh CASE
#   CASE: saver_screen | saver_moves | saver_key | saver_click | saver_wheel | saver_display |
#         saver_stored | saver_monitors | preview_host | preview_host_killed | preview_syscommand |
#         preview_bad_handle
# Environment: TUMBRA_SCR (the built Tumbra.scr), TUMBRA_GRAB (tumbra-screen-probe.exe),
# TUMBRA_TEST_HOST (tumbra-test-host.exe).
# Wine's first start of a program in a fresh prefix may take some seconds.
: "${EXIT_LIMIT:=15}" "${WAIT_LIMIT:=30}"
. "$(dirname "$0")/../lib.sh"
case_name=$1
require_display
require_wine

# Two monitors: Wine lists Xinerama's screens as monitors when the server has no RandR. Xvfb puts
# both screens at 0, 0: the primary one (1280 x 1024) stands over the larger other (1920 x 1200),
# which shows on the right and at the bottom. The case runs on a server of its own.
if [ "$case_name" = saver_monitors ] && [ -z "${TUMBRA_TWO_MONITORS:-}" ]; then
    TUMBRA_TWO_MONITORS=1 TUMBRA_XVFB_SCREEN=1280x1024x24 \
        TUMBRA_XVFB_ARGS="+xinerama -extension RANDR -screen 1 1920x1200x24" \
        exec bash "$(dirname "$0")/../../scripts/xvfb.sh" bash "$0" "$@"
fi

make_work win32
show_on_failure "$WORK/out"
pid=""
on_exit 'end_process "$pid"'

# The screen reader is a Windows program too.
wine_grab

# The processes of the Wine prefix $1: its server and every Windows process it serves (grep
# itself is not one).
prefix_processes() {
    env -u WINEPREFIX grep -lsz "^WINEPREFIX=$1\$" /proc/[0-9]*/environ | cut -d/ -f3
}
no_prefix_processes() { [ -z "$(prefix_processes "$1")" ]; }
# end_prefix PREFIX: a Wine prefix of the test's own ends: its server is asked to end, and
# whatever of it stays is killed; then the prefix goes.
end_prefix() {
    WINEPREFIX=$1 wineserver -k 2>/dev/null
    if ! wait_until "$EXIT_LIMIT" no_prefix_processes "$1"; then
        # shellcheck disable=SC2046 # one pid a word
        kill -KILL $(prefix_processes "$1") 2>/dev/null
    fi
    rm -rf "$1"
}

# start_program ARG...: Tumbra.scr runs with ARGS; pid is its process.
start_program() {
    wine "$TUMBRA_SCR" "$@" >"$WORK/out" 2>&1 &
    pid=$!
}
# saver_window: WINDOW is the full-screen window; the test ends when none shows.
saver_window() {
    wait_for_window Form1 "$pid" && return
    process_gone "$pid" && fail_now "the saver ended before its window showed"
    fail_now "no full-screen window within ${WAIT_LIMIT}s"
}
program_ends() {
    expect_exit "$pid" 0 "$case_name"
    pid=""
}
expect_running() {
    process_gone "$pid" && fail_now "the program ended"
    return 0
}

read -r screen_w screen_h < <(screen_size)

case "$case_name" in
    saver_screen)
        # Covers the screen and shows two drums in the default colours; a key ends it.
        xdotool mousemove 300 300
        start_program /s
        saver_window
        info=$(xwininfo -id "$WINDOW")
        grep -q 'Absolute upper-left X:  0$' <<<"$info" || fail "not at the left edge: $info"
        grep -q 'Absolute upper-left Y:  0$' <<<"$info" || fail "not at the top edge: $info"
        grep -q "Width: $screen_w\$" <<<"$info" || fail "not the screen's width: $info"
        grep -q "Height: $screen_h\$" <<<"$info" || fail "not the screen's height: $info"
        wait_for_screen "the default clock" \
            "$(scene_point -4.0 0) 1e1e1e" "$(scene_point 4.0 0) 1e1e1e" \
            "$(scene_point -3.6 2.3) 0f0f0f" "$(scene_point 0 0) 000000" \
            "$(scene_point -4.4 0) 000000" "$(scene_point 4.4 0) 000000" \
            "$(scene_point 2.25 3.2) 000000" "$(scene_point 2.25 -3.2) 000000"
        xdotool key a
        program_ends
        ;;

    saver_moves)
        # Ten moves to new points are tolerated; the eleventh ends the saver.
        xdotool mousemove 10 10
        start_program /s
        saver_window
        # Windows merges the moves that wait in a program's queue into one: the moves begin once
        # the clock shows (its set-up keeps the program busy for a while), and each is given a
        # moment to be taken before the next.
        wait_for_screen "the clock" "$(scene_point -4.0 0) 1e1e1e"
        for i in $(seq 1 10); do
            xdotool mousemove --sync $((100 + 37 * i)) $((80 + 23 * i))
            sleep 0.2
        done
        # Give the tenth move time to arrive; a saver that counted wrong ends in the meantime.
        sleep 1
        expect_running
        xdotool mousemove 900 700
        program_ends
        ;;

    saver_key)
        start_program /s
        saver_window
        xdotool key shift
        program_ends
        ;;

    saver_click)
        xdotool mousemove 500 400
        start_program /s
        saver_window
        # A press where the pointer already is: no move comes with it.
        xdotool click 3
        program_ends
        ;;

    saver_wheel)
        # A turn of the wheel, either way, is a button like any other.
        for button in 4 7; do
            xdotool mousemove 500 400
            start_program /s
            saver_window
            xdotool click "$button"
            program_ends
        done
        ;;

    saver_display)
        # The screen changes size while the saver runs: the window follows it, and the clock
        # fits the new screen (its drums where they stand on a screen of that size).
        xdotool mousemove 300 300
        start_program /s
        saver_window
        wait_until "$WAIT_LIMIT" has_geometry "$WINDOW" "${screen_w}x${screen_h}+0+0" ||
            fail_now "the saver is $(geometry_of "$WINDOW") on a ${screen_w}x${screen_h} screen"
        on_exit 'xrandr --output screen --mode "${screen_w}x${screen_h}" >/dev/null 2>&1'
        xrandr --newmode tumbra-test 74.48 1280 1336 1472 1664 720 721 724 746 -hsync +vsync \
            2>/dev/null
        xrandr --addmode screen tumbra-test 2>/dev/null
        xrandr --output screen --mode tumbra-test || fail_now "xrandr cannot set the new mode"
        wait_until "$WAIT_LIMIT" has_geometry "$WINDOW" "1280x720+0+0" ||
            fail "the saver did not follow the screen: $(geometry_of "$WINDOW")"
        wait_for_screen "the clock on the smaller screen" \
            "$(scene_point -4.0 0) 1e1e1e" "$(scene_point 4.0 0) 1e1e1e" \
            "$(scene_point 0 0) 000000" "$(scene_point -4.4 0) 000000" \
            "$(scene_point 4.4 0) 000000"
        xrandr --output screen --mode "${screen_w}x${screen_h}" ||
            fail_now "xrandr cannot set the first mode again"
        wait_until "$WAIT_LIMIT" has_geometry "$WINDOW" "${screen_w}x${screen_h}+0+0" ||
            fail "the saver did not follow the screen back: $(geometry_of "$WINDOW")"
        expect_running
        xdotool key a
        program_ends
        ;;

    saver_stored)
        # The registry value names a settings file elsewhere: seconds on, a blue inner panel
        # and a green frame. Three drums stand at -4.5, 0 and 4.5.
        printf '\x01\x01\x00\x00\xff\x00\x00\xff\x00\x00\xff\xff\xff\x00\x06\x00\x00\x00Tahoma\x01\x00\x00\x00' \
            >"$WORK/stored.ini"
        cp "$WORK/stored.ini" "$WORK/stored.before"
        stored=$(winepath -w "$WORK/stored.ini" 2>/dev/null | tr -d '\r')
        on_exit "wine reg delete 'HKCU\\Control Panel\\Desktop' /v Tumbra.ini /f >/dev/null 2>&1"
        wine reg add 'HKCU\Control Panel\Desktop' /v Tumbra.ini /d "$stored" /f >/dev/null 2>&1 ||
            fail_now "cannot set the registry value"
        start_program /s
        saver_window
        expected=()
        for y in -4.5 0 4.5; do
            expected+=("$(scene_point "$(awk -v y="$y" 'BEGIN{print y - 1.9}')" 0) 00ff00"
                "$(scene_point "$(awk -v y="$y" 'BEGIN{print y + 1.9}')" 0) 00ff00"
                "$(scene_point "$(awk -v y="$y" 'BEGIN{print y - 1.6}')" 2.6) 0000ff")
        done
        expected+=("$(scene_point -6.7 0) 000000" "$(scene_point 6.7 0) 000000")
        wait_for_screen "the stored settings" "${expected[@]}"
        xdotool click 1
        program_ends
        cmp -s "$WORK/stored.ini" "$WORK/stored.before" ||
            fail "the saver changed the settings file"
        ;;

    saver_monitors)
        # The monitors are read once per Wine server, and the one of the other tests serves
        # their display: a prefix of its own (the files linked, the registry copied) and its
        # own server.
        prefix=$(mktemp -d /tmp/tumbra-prefix.XXXXXX)
        on_exit 'end_prefix "$prefix"'
        if ! cp -al "$WINEPREFIX/." "$prefix/" ||
            ! cp --remove-destination "$WINEPREFIX"/*.reg "$prefix/"; then
            fail_now "cannot copy the Wine prefix"
        fi
        export WINEPREFIX=$prefix
        wineserver -p >/dev/null 2>&1
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
        # Seconds on, a blue inner panel and a green frame: three drums at -4.5, 0 and 4.5.
        printf '\x01\x01\x00\x00\xff\x00\x00\xff\x00\x00\xff\xff\xff\x00\x06\x00\x00\x00Tahoma\x01\x00\x00\x00' \
            >"$WORK/stored.ini"
        stored=$(winepath -w "$WORK/stored.ini" 2>/dev/null | tr -d '\r')
        wine reg add 'HKCU\Control Panel\Desktop' /v Tumbra.ini /d "$stored" /f >/dev/null 2>&1 ||
            fail_now "cannot set the registry value"
        # monitor_point W H Y Z: scene_point on a monitor of W x H at 0, 0.
        monitor_point() {
            awk -v w="$1" -v h="$2" -v y="$3" -v z="$4" 'BEGIN {
                k = (w < h ? w : h) / 10.5
                printf "%d,%d", w / 2 + y * k, h / 2 - z * k }'
        }
        # The whole clock on the primary monitor, fitted to it.
        primary=()
        for y in -4.5 0 4.5; do
            primary+=("$(monitor_point 1280 1024 "$(awk -v y="$y" 'BEGIN{print y - 1.9}')" 0) 00ff00"
                "$(monitor_point 1280 1024 "$(awk -v y="$y" 'BEGIN{print y + 1.9}')" 0) 00ff00"
                "$(monitor_point 1280 1024 "$(awk -v y="$y" 'BEGIN{print y - 1.6}')" 2.6) 0000ff"
                "$(monitor_point 1280 1024 "$y" 3.2) 000000")
        done
        # What shows of the other monitor's clock: its right drum, fitted to that monitor.
        other=("$(monitor_point 1920 1200 6.4 0) 00ff00" "$(monitor_point 1920 1200 6.1 2.6) 0000ff"
            "$(monitor_point 1920 1200 4.5 3.2) 000000" "$(monitor_point 1920 1200 6.7 0) 000000")
        # Off, the other monitor is black; on, it shows the clock. A key or a click on either
        # monitor ends the saver.
        for monitors in 0 1; do
            wine reg add 'HKCU\Software\Tumbra' /v Monitors /t REG_DWORD /d "$monitors" /f \
                >/dev/null 2>&1 || fail_now "cannot set Monitors"
            xdotool mousemove 1700 1100
            start_program /s
            saver_window
            has_geometry "$WINDOW" "1280x1024+0+0" ||
                fail "Monitors $monitors: the clock's window is $(geometry_of "$WINDOW")"
            if [ "$monitors" = 1 ]; then
                wait_for_screen "the clock on both monitors" "${primary[@]}" "${other[@]}"
                xdotool click 1
            else
                wait_for_screen "the clock on the primary monitor alone" "${primary[@]}" \
                    "${other[@]/% ??????/ 000000}"
                xdotool key a
            fi
            program_ends
        done
        ;;

    preview_host)
        # A child of the host's size that follows its size, and ends with 0 when the host's
        # window goes.
        start_win_host 320 240
        start_program /p "$HOST_ID"
        wait_until "$WAIT_LIMIT" win_host_child_is 320 240 ||
            fail_now "no preview of 320 x 240 in the host: $HOST_ANSWER"
        win_host_cmd resize 400 300
        wait_until "$WAIT_LIMIT" win_host_child_is 400 300 ||
            fail "the preview did not follow the host's size: $HOST_ANSWER"
        expect_running
        win_host_cmd destroy
        program_ends
        ;;

    preview_host_killed)
        # The host's process is killed: its windows go without a word to the preview's, and
        # the preview still ends with 0 at once.
        start_win_host 320 240
        start_program /p "$HOST_ID"
        wait_until "$WAIT_LIMIT" win_host_child_is 320 240 ||
            fail_now "no preview of 320 x 240 in the host: $HOST_ANSWER"
        kill_win_host
        EXIT_LIMIT=10 program_ends
        ;;

    preview_syscommand)
        # Any system command closes the preview, and the host stays as it was.
        start_win_host 200 150
        start_program /p "$HOST_ID"
        wait_until "$WAIT_LIMIT" win_host_child_is 200 150 ||
            fail_now "no preview of 200 x 150 in the host: $HOST_ANSWER"
        win_host_cmd syscommand
        program_ends
        win_host_cmd child
        [ "$HOST_ANSWER" = "child none" ] || fail "the preview's window stays: $HOST_ANSWER"
        ;;

    preview_bad_handle)
        # A number that names no window: nothing to show in, and the program ends with 0.
        start_program /p 1234567
        program_ends
        [ -z "$(xdotool search --name '^Form2$' 2>/dev/null)" ] || fail "a window showed"
        ;;

    *)
        echo "unknown case $case_name" >&2
        exit 2
        ;;
esac

finish
