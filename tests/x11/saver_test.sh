#!/usr/bin/env bash
# The full-screen clock as a user starts it ("Tumbra.scr /s"), driven with real X input.
# Usage: saver_test.sh PROGRAM GRAB CASE
#   CASE: screen | stored | moves | key | click | flag | setup-failure | need-palette |
#         window-closed | output-off | focus-taken | grab-held
#   (need-palette needs a display of 16-bit colour only; focus-taken and grab-held need
#   TUMBRA_TEST_HOST, the test host program of the preview tests)
# (signals_test.sh covers the termination signals.)
# Needs an X display (scripts/xvfb.sh gives one); exits 77 (skipped) without one.
set -euo pipefail

program=$1
grab=$2
case_name=$3

if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  echo "No X display: run under scripts/xvfb.sh." >&2
  exit 77
fi

work=$(mktemp -d /tmp/tumbra-saver.XXXXXX)
pid=""
host_pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null || true
  fi
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null
  if [ "$case_name" = output-off ]; then
    xrandr --output screen --mode "${screen_w}x${screen_h}" 2>/dev/null || true
  fi
  xset s default 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Generous limits: ASan builds on a loaded machine are slow. Waiting ends as soon as the
# condition holds.
limit=${TUMBRA_TEST_LIMIT:-30}

found=(/usr/lib/*/faketime/libfaketime.so.1)
faketime=${found[0]}
[ -e "$faketime" ] || fail "libfaketime is not installed (scripts/install-deps.sh installs it)"

# Starts the saver with a fixed time of day and no user settings; arguments go after /s.
# shellcheck disable=SC2120 # every case today starts it with none
start_saver() {
  XDG_CONFIG_HOME="$work/config" \
    FAKETIME="@2026-03-04 10:37:20" FAKETIME_DONT_FAKE_MONOTONIC=1 \
    LD_PRELOAD="${TUMBRA_PRELOAD:+$TUMBRA_PRELOAD:}$faketime${LD_PRELOAD:+:$LD_PRELOAD}" \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}verify_asan_link_order=0" \
    "$program" /s "$@" >"$work/out" 2>&1 &
  pid=$!
}

# Waits until the saver's window is on screen and prints its id.
wait_for_window() {
  local name=${1:-Form1} deadline=$((SECONDS + limit)) id
  while [ $SECONDS -lt $deadline ]; do
    kill -0 "$pid" 2>/dev/null || fail "the saver ended before its window showed: $(cat "$work/out")"
    id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -1 || true)
    if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
      echo "$id"
      return
    fi
    sleep 0.05
  done
  fail "no window named $name within ${limit}s"
}

# Waits for the saver to end and checks its exit code.
expect_exit() {
  local within=$1 deadline=$((SECONDS + $1)) rc
  while kill -0 "$pid" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "still running after ${within}s"
    sleep 0.02
  done
  rc=0
  wait "$pid" || rc=$?
  pid=""
  [ "$rc" -eq 0 ] || fail "exit code $rc, expected 0: $(cat "$work/out")"
}

expect_running() {
  kill -0 "$pid" 2>/dev/null || fail "the saver ended: $(cat "$work/out")"
}

# Waits until the screen shows the expected colours at the given points, each "X,Y RRGGBB";
# the drums may first have to turn to the time of day.
wait_for_screen() {
  local what=$1 deadline=$((SECONDS + limit)) actual e
  shift
  local expected=("$@") points=()
  for e in "${expected[@]}"; do points+=("${e% *}"); done
  until actual=$("$grab" "$work/shot.png" "${points[@]}") &&
    [ "$actual" = "$(printf '%s\n' "${expected[@]}")" ]; do
    [ $SECONDS -lt $deadline ] || fail "the screen differs from $what:
$actual
expected:
$(printf '%s\n' "${expected[@]}")"
    sleep 0.1
  done
}

# A window of another program (the preview tests' host), driven through its standard input.
start_other_window() {
  coproc OTHER { "$TUMBRA_TEST_HOST" 200 150; }
  host_pid=$OTHER_PID
  local word
  read -r -u "${OTHER[0]}" word other_id
  [ "$word" = window ] || fail "the other program did not start"
}
other_cmd() {
  echo "$*" >&"${OTHER[1]}"
  read -r -u "${OTHER[0]}" other_answer
}

# The saver window's geometry: "WIDTHxHEIGHT+X+Y".
geometry_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4}
    /Width:/{w=$2} /Height:/{h=$2} END{print w "x" h "+" x "+" y}'
}
wait_for_geometry() {
  local id=$1 want=$2 deadline=$((SECONDS + limit))
  until [ "$(geometry_of "$id")" = "$want" ]; do
    [ $SECONDS -lt $deadline ] || fail "the window is $(geometry_of "$id"), expected $want"
    sleep 0.05
  done
}

# Screen geometry from the root window.
read -r screen_w screen_h < <(xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
# The screen point of a scene point (y to the right, z up) in the drums' plane, where the
# shorter side of the view spans 10.5 units. Each drum's quad is 4 x 6 units, centred 2.25 units
# left or right of the middle; its outer frame is 45 of 512 texels at the sides, 30 at the ends.
point() {
  awk -v w="$screen_w" -v h="$screen_h" -v y="$1" -v z="$2" 'BEGIN {
    k = (w < h ? w : h) / 10.5
    printf "%d,%d", w / 2 + y * k, h / 2 - z * k }'
}

case "$case_name" in
  screen)
    # Covers the screen, keeps off the task bar, stays on top, shows no cursor, and shows the
    # clock: two drums in the default colours, nothing between or around them.
    xdotool mousemove 300 300
    start_saver
    id=$(wait_for_window)
    info=$(xwininfo -id "$id")
    grep -q 'Absolute upper-left X:  0$' <<<"$info" || fail "not at the left edge: $info"
    grep -q 'Absolute upper-left Y:  0$' <<<"$info" || fail "not at the top edge: $info"
    grep -q "Width: $screen_w\$" <<<"$info" || fail "not the screen's width: $info"
    grep -q "Height: $screen_h\$" <<<"$info" || fail "not the screen's height: $info"
    state=$(xprop -id "$id" _NET_WM_STATE)
    for atom in _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_SKIP_PAGER _NET_WM_STATE_ABOVE; do
      grep -q "$atom" <<<"$state" || fail "$atom missing: $state"
    done
    xprop -id "$id" _MOTIF_WM_HINTS | grep -q '= 0x2, 0x1, 0x0' || fail "the window has a border"
    [ "$("$grab" --cursor)" = "cursor blank" ] || fail "the cursor shows over the saver"
    expected=(
      "$(point -4.0 0) 1e1e1e" "$(point 4.0 0) 1e1e1e" "$(point -2.25 2.8) 1e1e1e"
      "$(point 2.25 -2.8) 1e1e1e" "$(point -3.6 2.3) 0f0f0f" "$(point 0 0) 000000"
      "$(point -4.4 0) 000000" "$(point 4.4 0) 000000" "$(point 2.25 3.2) 000000"
      "$(point 2.25 -3.2) 000000"
    )
    wait_for_screen "the expected clock" "${expected[@]}"
    kill -TERM "$pid"
    expect_exit "$limit"
    ;;

  stored)
    # A stored settings file, named by the key store: seconds on, a blue inner panel and a green
    # frame. Three drums stand at -4.5, 0 and 4.5.
    mkdir -p "$work/config/tumbra"
    printf '\x01\x01\x00\x00\xff\x00\x00\xff\x00\x00\xff\xff\xff\x00\x0b\x00\x00\x00DejaVu Sans\x01\x00\x00\x00' \
      >"$work/stored.ini"
    printf '[Control Panel/Desktop]\nTumbra.ini=%s\n' "$work/stored.ini" >"$work/config/tumbra/registry.ini"
    cp "$work/stored.ini" "$work/stored.before"
    start_saver
    wait_for_window >/dev/null
    expected=()
    for y in -4.5 0 4.5; do
      expected+=("$(point "$(awk -v y="$y" 'BEGIN{print y - 1.9}')" 0) 00ff00"
        "$(point "$(awk -v y="$y" 'BEGIN{print y + 1.9}')" 0) 00ff00"
        "$(point "$(awk -v y="$y" 'BEGIN{print y - 1.6}')" 2.6) 0000ff")
    done
    expected+=("$(point -6.7 0) 000000" "$(point 6.7 0) 000000")
    wait_for_screen "the stored settings" "${expected[@]}"
    kill -TERM "$pid"
    expect_exit "$limit"
    cmp -s "$work/stored.ini" "$work/stored.before" || fail "the saver changed the settings file"
    ;;

  moves)
    # Ten moves to new points are tolerated; the eleventh ends the saver.
    xdotool mousemove 10 10
    start_saver
    wait_for_window >/dev/null
    for i in $(seq 1 10); do
      xdotool mousemove $((100 + 37 * i)) $((80 + 23 * i))
    done
    # Give the tenth move time to arrive; a saver that counted wrong ends in the meantime.
    sleep 1
    expect_running
    xdotool mousemove 900 700
    expect_exit "$limit"
    ;;

  key)
    start_saver
    wait_for_window >/dev/null
    xdotool key shift
    expect_exit "$limit"
    ;;

  click)
    xdotool mousemove 500 400
    start_saver
    wait_for_window >/dev/null
    # A press where the pointer already is: no move comes with it.
    xdotool click 3
    expect_exit "$limit"
    ;;

  flag)
    # The server's own saver starts after two idle seconds, except while ours runs.
    xset s 2 0
    start_saver
    wait_for_window >/dev/null
    xdotool mousemove 200 200 mousemove 210 210
    sleep 3 # idle time is what is tested here
    expect_running
    [ "$(xssstate -s)" = "off" ] || fail "the server's saver started while ours ran"
    kill -TERM "$pid"
    expect_exit "$limit"
    deadline=$((SECONDS + limit))
    until [ "$(xssstate -s)" = "on" ]; do
      [ $SECONDS -lt $deadline ] || fail "the server's saver did not start after ours ended"
      sleep 0.1
    done
    ;;

  setup-failure)
    # Without any OpenGL the first tick shows the set-up error and the program ends with 0.
    QT_XCB_GL_INTEGRATION=none start_saver
    box=$(wait_for_window Error)
    expect_running
    # The box has the keyboard; its OK button takes the Return.
    xdotool windowfocus --sync "$box" key Return
    expect_exit "$limit"
    ;;

  need-palette)
    # A display of 16-bit colour: the same box and end, from the format the server gives.
    depth=$(xdpyinfo | awk '/depth of root window/ { print $5 }')
    [ "$depth" = 16 ] || fail "the display is not 16-bit but $depth-bit"
    start_saver
    box=$(wait_for_window Error)
    expect_running
    xdotool windowfocus --sync "$box" key Return
    expect_exit "$limit"
    ;;

  window-closed)
    # Another client destroys the window (a window manager's kill): the program ends at once
    # with 0, and the X server's own saver is free again.
    xset s 1 0
    start_saver
    id=$(wait_for_window)
    xdotool windowclose "$id"
    expect_exit "$limit"
    xset s reset
    deadline=$((SECONDS + limit))
    until [ "$(xssstate -s)" = "on" ]; do
      [ $SECONDS -lt $deadline ] || fail "the server's saver is still held off"
      sleep 0.1
    done
    if grep -E 'Sanitizer|runtime error' "$work/out" >/dev/null; then
      fail "sanitizer report: $(cat "$work/out")"
    fi
    ;;

  output-off)
    # Started while the screen's output is off, the window covers the whole X screen; it
    # follows the screen when the output comes on in another mode and when the mode changes.
    # (xrandr then fails to shrink the screen to nothing, which X servers refuse; the output is
    # off all the same.)
    xrandr --output screen --off 2>/dev/null || true
    xrandr | grep -q '^screen connected [0-9]' && fail "the output is still on: $(xrandr)"
    start_saver
    id=$(wait_for_window)
    wait_for_geometry "$id" "${screen_w}x${screen_h}+0+0"
    xrandr --newmode tumbra-test 74.48 1280 1336 1472 1664 720 721 724 746 -hsync +vsync \
      2>/dev/null || true
    xrandr --addmode screen tumbra-test 2>/dev/null || true
    xrandr --output screen --mode tumbra-test
    wait_for_geometry "$id" "1280x720+0+0"
    xrandr --output screen --mode "${screen_w}x${screen_h}"
    wait_for_geometry "$id" "${screen_w}x${screen_h}+0+0"
    expect_running
    xdotool key shift
    expect_exit "$limit"
    ;;

  focus-taken)
    # Another program's window takes the keyboard focus while the clock runs: a key still
    # ends the clock, and so does a click.
    for input in key click; do
      xdotool mousemove 500 400
      start_saver
      wait_for_window >/dev/null
      start_other_window
      xdotool windowfocus --sync "$other_id"
      [ "$(xdotool getwindowfocus)" = "$other_id" ] || fail "the other window has no focus"
      if [ "$input" = key ]; then xdotool key a; else xdotool click 1; fi
      expect_exit "$limit"
      kill "$host_pid" 2>/dev/null
      wait "$host_pid" 2>/dev/null || true
      host_pid=""
    done
    ;;

  grab-held)
    # Another program holds the keyboard and the pointer when the clock starts and lets go a
    # moment later: the clock takes them then, and a key ends it although the other window has
    # the focus.
    start_other_window
    other_cmd grab
    [ "$other_answer" = "grabbed" ] || fail "the other program could not grab: $other_answer"
    start_saver
    wait_for_window >/dev/null
    sleep 0.5 # the saver's first tries meet the other grab
    other_cmd ungrab
    xdotool windowfocus --sync "$other_id"
    deadline=$((SECONDS + limit))
    while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
      xdotool key a
      sleep 0.2
    done
    expect_exit "$limit"
    ;;

  *)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS: $case_name"
