#!/usr/bin/env bash
# Exact cover at any scale: the full-screen clock ("saver") covers every device pixel of the
# screen, and the preview ("preview") every device pixel of hosts of odd sizes, at integer and
# fractional scales set through Xft.dpi, QT_SCALE_FACTOR and QT_SCREEN_SCALE_FACTORS. The
# window's geometry comes from the X server; the desktop's and the hosts' background is magenta,
# of which no pixel may show; and the drums lie in the middle of the window, which they do only
# when the clock is drawn over its whole device size. One start a scale; SIGTERM ends each with 0.
# Usage: scales_test.sh saver|preview   (on a server of its own: see tests/x11/CMakeLists.txt)
. "$(dirname "$0")/../lib.sh"
require_display
mode=$1
make_work scales
export XDG_CONFIG_HOME="$WORK/config"

root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
read -r screen_w screen_h <<<"$(screen_size)"
xsetroot -solid '#ff00ff'
on_exit 'xrdb -remove 2>/dev/null; xsetroot -solid black 2>/dev/null'

# The scales: how each is set, and for the preview a host of an odd size (width, height, border).
# (The host stands at 100,100 and must lie on the 1280 x 720 screen for its picture to be read.)
rows=(
    "xft 96 1000 603 0" "xft 120 800 601 0" "xft 144 333 201 3" "xft 168 1000 603 0"
    "xft 192 731 411 1" "qt 1.25 800 601 0" "qt 1.5 999 577 2" "qt 1.75 1000 603 0"
    "qt 2 401 299 0" "qt 3.3 1000 603 0" "screens 1.75 800 601 0"
)

# covered WINDOW W H [CW CH]: the window WINDOW, as the X server has it, is W x H, shows no
# magenta, and the drums' box is wider and taller than a third of it and centred on the clock's
# window of CW x CH at its top-left corner (W x H when not given; a preview in a host with a
# border is larger than the host's inside). COVER holds what was seen.
covered() {
    local size_w size_h magenta bx by bw bh clock_w=${4:-$2} clock_h=${5:-$3}
    COVER=$("$TUMBRA_COVER_CHECK" "$1") || return 1
    read -r _ size_w size_h _ magenta _ bx by bw bh <<<"$COVER"
    [ "$size_w" -eq "$2" ] && [ "$size_h" -eq "$3" ] && [ "$magenta" -eq 0 ] &&
        [ $((bw * 3)) -gt "$2" ] && [ $((bh * 3)) -gt "$3" ] &&
        [ $(((2 * bx + bw - clock_w) * 40 / clock_w)) -eq 0 ] &&
        [ $(((2 * by + bh - clock_h) * 40 / clock_h)) -eq 0 ]
}

saver_covers() {
    local id
    id=$(full_screen_window)
    [ -n "$id" ] && [ "$(geometry_of "$id")" = "${screen_w}x${screen_h}+0+0" ] &&
        covered "$id" "$screen_w" "$screen_h" && covered "$root" "$screen_w" "$screen_h"
}

preview_covers() {
    child_is "$HOST_ID" "${1}x${2}+0+0" && covered "$HOST_ID" "$3" "$4" "$1" "$2"
}

for row in "${rows[@]}"; do
    read -r how scale host_w host_h border <<<"$row"
    environment=()
    xrdb -remove 2>/dev/null
    case $how in
        xft) printf 'Xft.dpi: %s\n' "$scale" | xrdb -merge ;;
        qt) environment=(QT_SCALE_FACTOR="$scale") ;;
        screens) environment=(QT_SCREEN_SCALE_FACTORS="$scale") ;;
    esac
    what="$mode at $how $scale"
    if [ "$mode" = saver ]; then
        env "${environment[@]}" "$TUMBRA_SCR" /s >"$WORK/out" 2>&1 &
        pid=$!
        wait_until "$WAIT_LIMIT" saver_covers ||
            fail "$what: window '$(geometry_of "$(full_screen_window)")' on ${screen_w}x${screen_h}, $COVER"
    else
        start_host "$host_w" "$host_h" "$border"
        what="$what in a ${host_w}x${host_h} host with a border of $border"
        env "${environment[@]}" "$TUMBRA_SCR" /p "$HOST_ID" >"$WORK/out" 2>&1 &
        pid=$!
        whole_w=$((host_w + 2 * border))
        whole_h=$((host_h + 2 * border))
        wait_until "$WAIT_LIMIT" preview_covers "$whole_w" "$whole_h" "$host_w" "$host_h" ||
            fail "$what: child '$(first_child "$HOST_ID")', expected ${whole_w}x${whole_h}+0+0, $COVER"
    fi
    echo "$what: $COVER"
    kill -TERM "$pid"
    expect_exit "$pid" 0 "$what"
    [ "$mode" = preview ] && stop_host
done

# The preview follows its host's resizes to the device pixel at a fractional scale, also where
# the size in the toolkit's units stays the same (999 and 1000 are both 571 at 1.75, 603 and
# 604 both 345).
if [ "$mode" = preview ]; then
    xrdb -remove 2>/dev/null
    start_host 1000 603
    QT_SCALE_FACTOR=1.75 "$TUMBRA_SCR" /p "$HOST_ID" >"$WORK/out" 2>&1 &
    pid=$!
    for size in "999 603" "999 604" "1000 604" "640 361" "1000 603"; do
        read -r w h <<<"$size"
        host_cmd resize "$w" "$h"
        wait_until "$WAIT_LIMIT" preview_covers "$w" "$h" "$w" "$h" ||
            fail "resized to ${w}x${h} at 1.75: child '$(first_child "$HOST_ID")', $COVER"
    done
    kill -TERM "$pid"
    expect_exit "$pid" 0 "resized preview at 1.75"
    stop_host
fi
expect_no_orphans "$mode at every scale"
finish
