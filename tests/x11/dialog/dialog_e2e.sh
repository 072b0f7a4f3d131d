#!/usr/bin/env bash
# The built program started as a user starts the settings dialog, driven with real X input.
# Usage: dialog_e2e.sh PATH/TO/Tumbra.scr CASE [PATH/TO/tumbra_owner_host]
#   (needs an X server: run it through scripts/xvfb.sh)
#   seconds-enter  a click on "Show seconds" and Enter store a file whose seconds flag is 1
#   space-at-start the keyboard starts on OK: Space right after opening saves and closes
#   font-enter     in the font chooser, Down and Enter in the face list accept the chooser;
#                  Enter in the dialog then stores the new face
#   icon           the dialog's window carries the program's icon
#   no-gl          on a display without OpenGL the set-up box shows; OK ends with exit code 0
#   owner-host     started by a host's window (its parent): the dialog is that window's modal
#   owner-terminal started from a terminal (through its shell): the terminal's modal
#   owner-menu     started from the menu while an unrelated window is active: on its own
set -euo pipefail

program=$1
case_name=$2
owner_host=${3:-}
if [ -z "${DISPLAY:-}" ]; then
  echo "Skipped: needs an X server (run it through scripts/xvfb.sh)" >&2
  exit 77
fi

# The sanitizer build preloads a helper into the program (see tests/x11/KeepModules.cpp).
if [ -n "${TUMBRA_PRELOAD:-}" ]; then
  export LD_PRELOAD="$TUMBRA_PRELOAD${LD_PRELOAD:+:$LD_PRELOAD}"
  export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}verify_asan_link_order=0"
fi
limit=${TUMBRA_TEST_LIMIT:-60}
work=$(mktemp -d /tmp/tumbra-dialog-e2e.XXXXXX)
pid=""
host_pid=""
cleanup() {
  for p in $pid $host_pid; do
    if kill -0 "$p" 2>/dev/null; then
      kill "$p" 2>/dev/null || true
      wait "$p" 2>/dev/null || true
    fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($case_name): $*" >&2
  [ -f "$work/program.log" ] && cat "$work/program.log" >&2
  exit 1
}

# The user's key store names a settings file in a folder of the test's own, holding the defaults.
defaults='\x00\x00\x0f\x0f\x0f\x00\x1e\x1e\x1e\x00\xff\xff\xff\x00\x00\x00\x00\x00\x00\x00\x00\x00'
printf '%b' "$defaults" >"$work/Tumbra.ini"
mkdir -p "$work/config/tumbra"
printf '[Control Panel/Desktop]\nTumbra.ini=%s\n' "$work/Tumbra.ini" >"$work/config/tumbra/registry.ini"
export XDG_CONFIG_HOME="$work/config"

# Waits for a visible window with this exact title and prints its id. A search fails when a
# window goes away while it is read (the program makes and drops windows as it starts): it is
# tried again.
wait_for_window() {
  local deadline=$((SECONDS + limit)) id
  while [ $SECONDS -lt $deadline ]; do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Waits for the process to end and checks that it ended with exit code 0.
expect_exit() {
  local p=$1 status=0
  for _ in $(seq 1 $((limit * 10))); do
    kill -0 "$p" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$p" 2>/dev/null && fail "the program did not end"
  wait "$p" || status=$?
  [ "$status" -eq 0 ] || fail "exit code $status"
}

# Starts the dialog with no argument, as a user would.
start_dialog() {
  "$program" >"$work/program.log" 2>&1 &
  pid=$!
}

# Starts the test's owner window, with an optional command as its child; sets owner to the
# window's id.
start_owner() {
  "$owner_host" "$@" >"$work/owner.out" 2>"$work/program.log" &
  host_pid=$!
  for _ in $(seq 1 $((limit * 10))); do
    owner=$(awk '/^window / { print $2; exit }' "$work/owner.out" 2>/dev/null || true)
    [ -n "$owner" ] && return
    sleep 0.1
  done
  fail "the owner window did not appear"
}

# The dialog's WM_TRANSIENT_FOR as a decimal id, or nothing.
transient_for() {
  xprop -id "$1" WM_TRANSIENT_FOR | awk '/window id/ { printf "%d\n", $NF }'
}

# The owner rule: which window the dialog stands on, and that it ends cleanly on Escape.
check_owner() {
  local dialog=$1 owner=$2 expected=$3 transient modal
  transient=$(transient_for "$dialog")
  if xprop -id "$dialog" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL; then modal=yes; else modal=no; fi
  if [ "$expected" = owned ]; then
    [ "$transient" = "$owner" ] || fail "the dialog is transient for '$transient', not $owner"
    [ "$modal" = yes ] || fail "the dialog is not modal"
  else
    [ "$transient" != "$owner" ] || fail "the dialog took the unrelated window $owner as owner"
    [ "$modal" = no ] || fail "the dialog is modal without an owner"
  fi
  xdotool windowfocus --sync "$dialog" key Escape
}

case "$case_name" in
  seconds-enter)
    start_dialog
    window=$(wait_for_window 'About Tumbra XE') || fail "the dialog did not appear"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # "Show seconds" lies in Panel2 (8, 247) at (169, 15); click inside its box and text.
    xdotool mousemove --sync $((X + 8 + 169 + 30)) $((Y + 247 + 15 + 8)) click 1
    xdotool windowfocus --sync "$window"
    xdotool key Return
    expect_exit "$pid"
    pid=""
    seconds=$(od -An -tu1 -j1 -N1 "$work/Tumbra.ini" | tr -d ' ')
    [ "$seconds" = "1" ] || fail "the stored seconds flag is '$seconds', not 1"
    first=$(od -An -tu1 -j0 -N1 "$work/Tumbra.ini" | tr -d ' ')
    [ "$first" = "0" ] || fail "the 24-hour flag changed to '$first'"
    ;;

  space-at-start)
    # The first key the dialog gets goes to OK, not to "Format 24 h".
    start_dialog
    window=$(wait_for_window 'About Tumbra XE') || fail "the dialog did not appear"
    xdotool windowfocus --sync "$window"
    # Saving proves OK was pressed: the file is written again, its flags as they were.
    touch -d '2001-01-01' "$work/Tumbra.ini"
    xdotool key space
    expect_exit "$pid"
    pid=""
    [ "$(stat -c %Y "$work/Tumbra.ini")" -gt "$(date -d '2001-01-02' +%s)" ] ||
      fail "the file was not saved: Space did not press OK"
    [ "$(od -An -tu1 -N2 "$work/Tumbra.ini" | tr -s ' ')" = " 0 0" ] ||
      fail "a flag changed: $(od -An -tu1 -N2 "$work/Tumbra.ini")"
    ;;

  font-enter)
    start_dialog
    window=$(wait_for_window 'About Tumbra XE') || fail "the dialog did not appear"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # The font button: Panel3 (8, 295), Panel4 (17, 80), the button (2, 2) 109 x 30.
    xdotool mousemove --sync $((X + 8 + 17 + 2 + 54)) $((Y + 295 + 80 + 2 + 15)) click 1
    chooser=$(wait_for_window 'Font') || fail "the font chooser did not appear"
    # The face list has the keyboard: the next face, then Enter.
    xdotool windowfocus --sync "$chooser" key Down key Return
    # Gone: not found three times in a row (a search that fails on a window going away
    # finds nothing once).
    gone=0
    for _ in $(seq 1 $((limit * 10))); do
      if xdotool search --onlyvisible --name '^Font$' >/dev/null 2>&1; then
        gone=0
      else
        gone=$((gone + 1))
      fi
      [ "$gone" -ge 3 ] && break
      sleep 0.1
    done
    [ "$gone" -ge 3 ] || fail "Enter in the face list did not accept the font chooser"
    xdotool windowfocus --sync "$window" key Return
    expect_exit "$pid"
    pid=""
    length=$(od -An -tu4 -j14 -N4 "$work/Tumbra.ini" | tr -d ' ')
    name=$(dd if="$work/Tumbra.ini" bs=1 skip=18 count="$length" status=none)
    if [ -z "$name" ] || [ "$name" = "DejaVu Sans" ]; then fail "the stored face is '$name'"; fi
    ;;

  icon)
    start_dialog
    window=$(wait_for_window 'About Tumbra XE') || fail "the dialog did not appear"
    sizes=$(xprop -id "$window" _NET_WM_ICON | { grep -o 'Icon ([0-9]* x [0-9]*)' || true; } | tr '\n' ' ')
    for size in 16 32 48 128; do
      echo "$sizes" | grep -q "Icon ($size x $size)" ||
        fail "the window's icon has no $size x $size picture (it has: ${sizes:-none})"
    done
    xdotool windowfocus --sync "$window" key Escape
    expect_exit "$pid"
    pid=""
    ;;

  no-gl)
    QT_XCB_GL_INTEGRATION=none "$program" >"$work/program.log" 2>&1 &
    pid=$!
    box=$(wait_for_window 'Error') || fail "no error box (exit code: $(wait "$pid"; echo $?))"
    kill -0 "$pid" 2>/dev/null || fail "the program ended before the box was answered"
    xdotool windowfocus --sync "$box" key Return
    expect_exit "$pid"
    pid=""
    ;;

  owner-host | owner-terminal | owner-menu)
    [ -x "$owner_host" ] || fail "needs the owner window program as third argument"
    case "$case_name" in
      owner-host) start_owner -- "$program" ;;
      # The shell the command was typed in stands between the terminal and the program.
      owner-terminal) start_owner -- sh -c '"$0"; exit $?' "$program" ;;
      owner-menu)
        start_owner
        start_dialog
        ;;
    esac
    window=$(wait_for_window 'About Tumbra XE') || fail "the dialog did not appear"
    if [ "$case_name" = owner-menu ]; then
      check_owner "$window" "$owner" alone
      expect_exit "$pid"
      pid=""
    else
      check_owner "$window" "$owner" owned
      expect_exit "$host_pid"
      host_pid=""
    fi
    ;;

  *)
    fail "unknown case"
    ;;
esac
echo "PASS"
