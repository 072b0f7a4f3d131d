# shellcheck shell=bash disable=SC2034 # the variables are read by the scripts that source it
# What the shell tests share: checks and their count, waiting with a time-out, a work folder and
# clean-up at exit, a faked time of day, settings files, the program's windows, picture and
# processes, the test host window, and the real screen-saver hosts' user. Sourced; the tests that
# start the program need TUMBRA_SCR, those with a host window TUMBRA_TEST_HOST, those that read
# the screen TUMBRA_GRAB.
set -u

# Generous limits: the program ends in well under a second, but a loaded machine or a sanitizer
# build may take longer. Each wait prints what it measured.
EXIT_LIMIT=${EXIT_LIMIT:-5}
WAIT_LIMIT=${WAIT_LIMIT:-30}

. "$(dirname "${BASH_SOURCE[0]}")/window_titles.sh"

# The sanitizer build preloads a helper into the program (see tests/x11/KeepModules.cpp).
if [ -n "${TUMBRA_PRELOAD:-}" ]; then
    export LD_PRELOAD="$TUMBRA_PRELOAD${LD_PRELOAD:+:$LD_PRELOAD}"
    export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}verify_asan_link_order=0"
fi

# --- checks -------------------------------------------------------------------------------------
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
finish() {
    if [ "$failures" -ne 0 ]; then
        if [ -n "$FAILURE_LOG" ] && [ -s "$FAILURE_LOG" ]; then
            echo "--- $FAILURE_LOG:" >&2
            cat "$FAILURE_LOG" >&2
        fi
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
    exit 0
}
# fail_now WHAT: a failed check after which the test cannot go on: it ends here.
fail_now() {
    fail "$@"
    finish
}
# show_on_failure FILE: a failed test ends by showing FILE, the program's output.
FAILURE_LOG=""
show_on_failure() { FAILURE_LOG=$1; }

# require_display: the test is skipped (exit code 77) without an X display.
require_display() {
    if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
        echo "SKIP: no X display (run under scripts/xvfb.sh)"
        exit 77
    fi
}

# require_wine: the test is skipped (exit code 77) without the Wine prefix that
# scripts/test-windows.sh sets up.
require_wine() {
    if [ -z "${WINEPREFIX:-}" ]; then
        echo "SKIP: no Wine prefix (run under scripts/test-windows.sh)"
        exit 77
    fi
}

# --- waiting ------------------------------------------------------------------------------------
now() { date +%s.%N; }
elapsed_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'; }

# wait_until SECONDS COMMAND...: true as soon as COMMAND succeeds, false after SECONDS.
wait_until() {
    local limit=$1 start
    shift
    start=$(now)
    while ! "$@"; do
        if awk -v a="$start" -v b="$(now)" -v l="$limit" 'BEGIN { exit !(b - a > l) }'; then
            return 1
        fi
        sleep 0.05
    done
}

# process_gone PID: the process has ended.
process_gone() { ! kill -0 "$1" 2>/dev/null; }

# end_process PID: the process, when it still runs, is asked to end (SIGTERM, which a starter
# passes on to what it started), killed when it has not ended after EXIT_LIMIT seconds, and
# reaped.
end_process() {
    [ -n "$1" ] || return 0
    if kill -TERM "$1" 2>/dev/null; then
        wait_until "$EXIT_LIMIT" process_gone "$1" || kill -KILL "$1" 2>/dev/null
    fi
    wait "$1" 2>/dev/null
    return 0
}

# expect_exit PID CODE WHAT: the process ends within EXIT_LIMIT seconds with exit code CODE.
expect_exit() {
    local pid=$1 code=$2 what=$3 start status
    start=$(now)
    if ! wait_until "$EXIT_LIMIT" process_gone "$pid"; then
        fail "$what: still running after ${EXIT_LIMIT}s"
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        return
    fi
    echo "$what: ended after $(elapsed_since "$start")s"
    wait "$pid"
    status=$?
    [ "$status" -eq "$code" ] || fail "$what: exit code $status, expected $code"
}

# No process of ours is left but the test host and the settings file's locker.
expect_no_orphans() {
    local left
    left=$(pgrep -P $$ | grep -v -x -e "${HOST_PID:-none}" -e "${LOCKER_PID:-none}" |
        while read -r p; do
            # The pipelines of this check are children too.
            [ "$(cat /proc/"$p"/comm 2>/dev/null)" = bash ] || echo "$p"
        done)
    [ -z "$left" ] || fail "$1: processes left: $(ps -o pid=,args= -p "$left" | tr '\n' ';')"
    return 0
}

# --- clean-up -----------------------------------------------------------------------------------
EXIT_STEPS=()
# on_exit COMMAND: COMMAND (one string, run through eval) runs when the script ends, before the
# steps added earlier. The test host and the locker of a settings file always end then.
on_exit() { EXIT_STEPS=("$1" "${EXIT_STEPS[@]}"); }
run_exit_steps() {
    local step
    for step in "${EXIT_STEPS[@]}"; do eval "$step"; done
}
trap run_exit_steps EXIT
on_exit 'stop_host; unlock_file'

# make_work NAME: WORK is a fresh folder /tmp/tumbra-NAME.XXXXXX, removed at exit.
make_work() {
    WORK=$(mktemp -d "/tmp/tumbra-$1.XXXXXX")
    on_exit 'rm -rf "$WORK"'
}

# first_match PATH...: the first of a pattern's matches; nothing (and false) when it matched none.
first_match() { [ -e "$1" ] && echo "$1"; }

# find_faketime: FAKETIME_LIB is the path of libfaketime, which runs a program's clock at a given
# time and speed.
find_faketime() {
    FAKETIME_LIB=$(first_match /usr/lib/*/faketime/libfaketime.so.1) ||
        { echo "libfaketime is not installed" >&2; exit 1; }
}

# faketime_env TIME: FAKETIME_ENV is what env needs to run a program with its clock at TIME, in
# libfaketime's form ("@2026-03-04 10:37:20" starts there, "... x10" runs ten times as fast). The
# monotonic clock, which the program's timers read, keeps its real pace.
faketime_env() {
    [ -n "${FAKETIME_LIB:-}" ] || find_faketime
    FAKETIME_ENV=(FAKETIME="$1" FAKETIME_DONT_FAKE_MONOTONIC=1
        LD_PRELOAD="$FAKETIME_LIB${LD_PRELOAD:+:$LD_PRELOAD}")
}

# --- settings -----------------------------------------------------------------------------------
# write_settings FILE [H24 SECONDS]: a settings file with the default colours and no face name,
# the 24-hour and the seconds flag as given (0 or 1; both off by default).
write_settings() {
    printf '%b' "\\x0${2:-0}\\x0${3:-0}" >"$1"
    printf '\x0f\x0f\x0f\x00\x1e\x1e\x1e\x00\xff\xff\xff\x00\x00\x00\x00\x00\x00\x00\x00\x00' >>"$1"
}
# name_in_key_store FILE: the key store under $WORK/config (the program's XDG_CONFIG_HOME) names
# FILE as the settings file.
name_in_key_store() {
    mkdir -p "$WORK/config/tumbra"
    printf '[Control Panel/Desktop]\nTumbra.ini=%s\n' "$1" >"$WORK/config/tumbra/registry.ini"
}

# lock_file FILE: another process holds FILE open and locked, as another Tumbra would, until
# unlock_file.
LOCKER_PID=""
file_locked() { ! flock -n "$1" true; }
lock_file() {
    (
        exec 9<"$1"
        flock -x 9
        exec sleep 600
    ) &
    LOCKER_PID=$!
    wait_until "$WAIT_LIMIT" file_locked "$1" || fail "the file was not locked"
}
unlock_file() {
    [ -n "$LOCKER_PID" ] || return 0
    kill "$LOCKER_PID" 2>/dev/null
    wait "$LOCKER_PID" 2>/dev/null
    LOCKER_PID=""
}

# set_run_as [unprivileged]: RUN_AS is what a program's command line starts with. Root reads and
# writes any file whatever its mode, so an unprivileged run under root runs as nobody, with a
# runtime folder of its own; otherwise RUN_AS is empty. When nobody cannot reach TUMBRA_SCR (a
# build folder under /root), TUMBRA_SCR becomes a copy in $WORK/unprivileged, which the caller
# makes reachable, and the preloaded helper and the leak suppressions are copied there too.
set_run_as() {
    RUN_AS=()
    if [ "${1:-}" = unprivileged ] && [ "$(id -u)" -eq 0 ]; then
        rm -rf "$WORK/runtime"
        mkdir -m 0700 "$WORK/runtime" && chown nobody "$WORK/runtime"
        RUN_AS=(setpriv --reuid=nobody --regid=nogroup --clear-groups env XDG_RUNTIME_DIR="$WORK/runtime")
        if ! "${RUN_AS[@]}" test -x "$TUMBRA_SCR"; then
            local dir=$WORK/unprivileged supp
            mkdir -p "$dir"
            cp "$TUMBRA_SCR" "$dir/Tumbra.scr"
            TUMBRA_SCR=$dir/Tumbra.scr
            if [ -n "${TUMBRA_PRELOAD:-}" ]; then
                cp "$TUMBRA_PRELOAD" "$dir/preload.so"
                RUN_AS+=(LD_PRELOAD="$dir/preload.so${LD_PRELOAD#"$TUMBRA_PRELOAD"}")
            fi
            if [[ ${LSAN_OPTIONS:-} == *suppressions=* ]]; then
                supp=${LSAN_OPTIONS#*suppressions=}
                supp=${supp%%:*}
                cp "$supp" "$dir/lsan.supp"
                RUN_AS+=(LSAN_OPTIONS="${LSAN_OPTIONS/"suppressions=$supp"/"suppressions=$dir/lsan.supp"}")
            fi
            chmod -R a+rX "$dir"
        fi
    fi
}

# expect_no_reports WHAT: the program's output, $WORK/out, holds no sanitizer report.
expect_no_reports() {
    if grep -E 'Sanitizer|runtime error' "$WORK/out" >/dev/null; then
        fail "$1: sanitizer report: $(cat "$WORK/out")"
    fi
}

# --- windows ------------------------------------------------------------------------------------
# The screen's size: "WIDTH HEIGHT".
screen_size() { xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}'; }
# A window's size and place on the screen: "WIDTHxHEIGHT+X+Y".
geometry_of() {
    xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4}
        /Width:/{w=$2} /Height:/{h=$2} END{printf "%sx%s+%s+%s", w, h, x, y}'
}

# has_geometry WINDOW GEOMETRY: the window's size and place are GEOMETRY.
has_geometry() { [ "$(geometry_of "$1")" = "$2" ]; }

# The first child window of a window: "ID WIDTHxHEIGHT+X+Y" (position relative to the parent).
first_child() {
    xwininfo -id "$1" -children 2>/dev/null |
        awk '/^ +0x[0-9a-f]+ / { print $1, $(NF - 1); exit }'
}
# child_is WINDOW GEOMETRY: the window's first child has exactly this geometry.
child_is() {
    local child
    child=$(first_child "$1")
    [ "${child#* }" = "$2" ]
}

# A top-level window of a process with the given name: "ID WIDTHxHEIGHT+X+Y".
toplevel_named() {
    xwininfo -root -children 2>/dev/null |
        awk -v name="\"$1\":" '$2 == name { print $1, $(NF - 1); exit }'
}

# The program's windows: the full-screen clock's, the settings dialog's, and the first window of
# a process.
# Fails unless WINDOW carries a saver window's hints: off the task bar and pager, above the
# rest, no border. WHAT names the window in the failure.
expect_saver_hints() {
    local window=$1 what=$2 state atom
    state=$(xprop -id "$window" _NET_WM_STATE)
    for atom in _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_SKIP_PAGER _NET_WM_STATE_ABOVE; do
        grep -q "$atom" <<<"$state" || fail "$what lacks $atom: $state"
    done
    xprop -id "$window" _MOTIF_WM_HINTS | grep -q '= 0x2, 0x1, 0x0' || fail "$what has a border"
}
full_screen_window() { window_named "$SAVER_TITLE"; }
dialog_window() { window_named "$DIALOG_TITLE"; }
has_dialog() { [ -n "$(dialog_window)" ]; }
window_of() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1; }

# window_named TITLE: the first visible window whose title is exactly TITLE. A search that meets
# a window going away finds nothing; a wait tries again.
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
# wait_for_window TITLE [PID]: WINDOW is the visible window titled TITLE; false when none shows
# within WAIT_LIMIT seconds, or as soon as the process PID has ended.
wait_for_window() { wait_until "$WAIT_LIMIT" window_or_end "$@" && [ -n "$WINDOW" ]; }
window_or_end() {
    WINDOW=$(window_named "$1")
    [ -n "$WINDOW" ] || { [ -n "${2:-}" ] && process_gone "$2"; }
}

# The full-screen clock's picture. Its view spans 10.5 units of the drums' plane across the
# screen's shorter side. scene_point Y Z: the screen point "X,Y" of the point (Y to the right,
# Z up) of that plane.
scene_point() {
    local w h
    read -r w h < <(screen_size)
    awk -v w="$w" -v h="$h" -v y="$1" -v z="$2" 'BEGIN {
        k = (w < h ? w : h) / 10.5
        printf "%d,%d", w / 2 + y * k, h / 2 - z * k }'
}
# screen_colors POINT...: the screen's colours at the points, one "X,Y RRGGBB" a line, read by
# TUMBRA_GRAB.
screen_colors() { "$TUMBRA_GRAB" "$WORK/shot.png" "$@"; }
# screen_shows EXPECTED: the screen shows the colours of EXPECTED, one "X,Y RRGGBB" a line.
screen_shows() {
    local points=() line
    while read -r line; do points+=("${line% *}"); done <<<"$1"
    [ "$(screen_colors "${points[@]}")" = "$1" ]
}

# wait_for_screen WHAT EXPECTED...: the screen comes to show the colours EXPECTED, each
# "X,Y RRGGBB" (a drum may first have to turn); a failed check shows what the screen shows.
wait_for_screen() {
    local what=$1 expected
    shift
    expected=$(printf '%s\n' "$@")
    wait_until "$WAIT_LIMIT" screen_shows "$expected" && return
    fail "the screen differs from $what:
$(screen_colors "${@% *}")
expected:
$expected"
}

# wine_grab: TUMBRA_GRAB is a Windows program, run under Wine through a wrapper in $WORK that
# drops the "\r" of its output lines.
wine_grab() {
    local probe=$TUMBRA_GRAB
    TUMBRA_GRAB=$WORK/grab
    printf '#!/bin/sh\nwine "%s" "$@" | tr -d "\\r"\n' "$probe" >"$TUMBRA_GRAB"
    chmod +x "$TUMBRA_GRAB"
}

# The error box the program shows for an exception.
error_box() { xdotool search --name "^$ERROR_BOX_TITLE\$" 2>/dev/null | head -1; }
has_error_box() { [ -n "$(error_box)" ]; }
# close_error_box WHAT: OK in the error box; it goes.
close_error_box() {
    xdotool windowfocus --sync "$(error_box)" key Return
    wait_until "$WAIT_LIMIT" eval '! has_error_box' || fail "$1: the message stays"
}

# click_show_seconds WINDOW: a click on "Show seconds" in the settings dialog WINDOW. The check box
# lies in Panel2 (8, 247) at (169, 15); the click goes inside its box and text. The pointer
# leaves first: a move to where it already is would never be seen.
click_show_seconds() {
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove 0 0
    xdotool mousemove --sync $((X + 8 + 169 + 30)) $((Y + 247 + 15 + 8)) click 1
}

# expect_ok_refused PID WHAT: OK (Enter) in the settings dialog of the program PID, whose file
# cannot be used, shows a message, which OK closes; the program and its dialog stay.
expect_ok_refused() {
    local pid=$1 what=$2
    xdotool windowfocus --sync "$(dialog_window)" key Return
    if wait_until "$WAIT_LIMIT" has_error_box; then
        close_error_box "$what"
    else
        fail "$what: OK said nothing"
    fi
    kill -0 "$pid" 2>/dev/null || fail "$what: the program ended at OK"
    has_dialog || fail "$what: the dialog closed at OK"
}

# mode_args MODE [WINDOW]: ARGS is the command line of a run in MODE: saver (/s), preview
# (/p WINDOW) or dialog (none).
mode_args() {
    case $1 in
        saver) ARGS=(/s) ;;
        preview) ARGS=(/p "$2") ;;
        dialog) ARGS=() ;;
    esac
}
# mode_shows MODE PID SIZE: the window of a run in MODE is on screen: the full-screen window, the
# preview filling the test host of SIZE, or a window of the dialog's process PID.
mode_shows() {
    case $1 in
        saver) [ -n "$(full_screen_window)" ] ;;
        preview) child_is "$HOST_ID" "$3+0+0" ;;
        dialog) [ -n "$(window_of "$2")" ] ;;
    esac
}

# --- the test host ------------------------------------------------------------------------------
# start_host W H [BORDER]: a host window; HOST_ID is its id.
start_host() {
    coproc HOST { "$TUMBRA_TEST_HOST" "$@"; }
    # shellcheck disable=SC2269 # a plain variable, kept after bash reaps the co-process
    HOST_PID=$HOST_PID
    local word
    read -r -u "${HOST[0]}" word HOST_ID
    [ "$word" = window ] || { echo "the test host did not start" >&2; exit 1; }
}
# host_cmd COMMAND: sends a command to the host; HOST_ANSWER is its answer.
host_cmd() {
    echo "$*" >&"${HOST[1]}"
    read -r -u "${HOST[0]}" HOST_ANSWER
}
stop_host() {
    if [ -n "${HOST_PID:-}" ] && kill -0 "$HOST_PID" 2>/dev/null; then
        # shellcheck disable=SC1083,SC2093 # closes the descriptor held in HOST[1]
        exec {HOST[1]}>&-
        wait "$HOST_PID" 2>/dev/null
    fi
    HOST_PID=""
}
# start_win_host W H: the Windows test host (TUMBRA_TEST_HOST, tumbra-test-host.exe) under Wine,
# a window of another Windows process; HOST_ID is its window handle.
start_win_host() {
    coproc HOST { wine "$TUMBRA_TEST_HOST" "$@" 2>/dev/null; }
    # shellcheck disable=SC2269 # a plain variable, kept after bash reaps the co-process
    HOST_PID=$HOST_PID
    local word
    read -r -u "${HOST[0]}" word HOST_ID
    HOST_ID=${HOST_ID%$'\r'}
    [ "$word" = window ] || fail_now "the test host did not start"
}
# win_host_cmd COMMAND: sends a command to the Windows test host; HOST_ANSWER is its answer.
win_host_cmd() {
    echo "$*" >&"${HOST[1]}"
    read -r -u "${HOST[0]}" HOST_ANSWER
    HOST_ANSWER=${HOST_ANSWER%$'\r'}
}
win_host_child_is() {
    win_host_cmd child
    [ "$HOST_ANSWER" = "child $1 $2" ]
}
win_host_enabled_is() {
    win_host_cmd enabled
    [ "$HOST_ANSWER" = "enabled $1" ]
}
# kill_win_host: the Windows test host's process is killed (SIGKILL), as a crash or a task
# manager would end it; the Wine process is the co-process's child.
kill_win_host() {
    local process
    process=$(pgrep -P "$HOST_PID" | head -1)
    [ -n "$process" ] || fail_now "the test host's process is not found"
    kill -KILL "$process"
}

# host_shows_clock: the clock covers the host's window: several colours, none of the host's own
# white left ("colors DISTINCT background COUNT").
host_shows_clock() {
    local answer
    host_cmd colors
    read -r -a answer <<<"$HOST_ANSWER"
    [ "${answer[1]}" -ge 3 ] && [ "${answer[3]}" -eq 0 ]
}

# --- the installed program ----------------------------------------------------------------------
# install_tumbra: installs the build into a fresh prefix; PREFIX is its path, removed at exit.
install_tumbra() {
    PREFIX=$(mktemp -d /tmp/tumbra-install.XXXXXX)
    on_exit 'rm -rf "$PREFIX"'
    cmake --install "$TUMBRA_BUILD_DIR" --prefix "$PREFIX" >/dev/null ||
        { echo "cmake --install failed" >&2; exit 1; }
    LAUNCHER=$PREFIX/libexec/xscreensaver/tumbra
}

# The arguments a process runs with, one a line, after its program name.
arguments_of() { tr '\0' '\n' <"/proc/$1/cmdline" 2>/dev/null | tail -n +2; }
# runs_program PID: the process has become Tumbra.scr.
runs_program() { [ "$(cat "/proc/$1/comm" 2>/dev/null)" = Tumbra.scr ]; }

# --- the real screen-saver hosts ----------------------------------------------------------------
# use_host_user NAME: HOST_USER is the user the hosts run as. XScreenSaver launches no saver while
# it runs as root, so under root that is the system user NAME, made here if missing and then
# removed at exit; otherwise the user of the test.
use_host_user() {
    HOST_USER=$(id -un)
    [ "$(id -u)" -eq 0 ] || return 0
    HOST_USER=$1
    if ! id "$HOST_USER" >/dev/null 2>&1; then
        useradd --system --no-create-home --shell /usr/sbin/nologin "$HOST_USER" ||
            { echo "cannot make a user for the hosts" >&2; exit 1; }
        on_exit remove_host_user
    fi
}
# remove_host_user: ends what still runs as the hosts' user and removes the user. A process that
# has just ended can hold the user for a moment (a zombie until it is reaped), so it waits a
# little and then forces the removal.
remove_host_user() {
    pkill -KILL -u "$HOST_USER" 2>/dev/null
    wait_until 5 user_idle "$HOST_USER"
    userdel -f "$HOST_USER" 2>/dev/null || echo "warning: cannot remove the user $HOST_USER" >&2
}
user_idle() { ! pgrep -u "$1" >/dev/null; }
# as_user COMMAND...: runs COMMAND as the hosts' user with only the variables of SESSION_ENV.
as_user() {
    local run=()
    [ "$(id -un)" = "$HOST_USER" ] || run=(runuser -u "$HOST_USER" --)
    "${run[@]}" env -i "${SESSION_ENV[@]}" "$@"
}

# The user's running savers (other Tumbra processes on the machine are not ours).
saver_pids() { pgrep -u "$HOST_USER" -x Tumbra.scr; }
saver_pid() { saver_pids | head -1; }
has_saver() { [ -n "$(saver_pid)" ]; }
kill_savers() {
    local p
    for p in $(saver_pids); do kill -KILL "$p" 2>/dev/null; done
    return 0
}

# The names of a process's environment variables, sorted, on one line.
environment_names() { tr '\0' '\n' <"/proc/$1/environ" 2>/dev/null | sed 's/=.*//' | sort | paste -sd ' '; }

# start_xscreensaver LOG: XScreenSaver's daemon, run as the hosts' user with its output in LOG;
# DAEMON_PID is its process. It and its savers end at exit. False when it does not answer.
start_xscreensaver() {
    as_user xscreensaver --no-splash --verbose >"$1" 2>&1 &
    DAEMON_PID=$!
    on_exit stop_xscreensaver
    wait_until "$WAIT_LIMIT" as_user xscreensaver-command -time >/dev/null 2>&1
}
stop_xscreensaver() {
    as_user xscreensaver-command -exit >/dev/null 2>&1
    if kill "$DAEMON_PID" 2>/dev/null; then wait "$DAEMON_PID" 2>/dev/null; fi
    kill_savers
}

# find_saver WHO: SAVER_PID is the user's running saver, which WHO started, and SAVER_WINDOW the
# window it draws on; says what it runs with, and fails unless that is "/p WINDOW".
find_saver() {
    local args
    SAVER_PID=$(saver_pid)
    args=$(arguments_of "$SAVER_PID" | paste -sd ' ')
    echo "$1 runs: Tumbra.scr $args"
    echo "with the environment: $(environment_names "$SAVER_PID")"
    case $args in "/p "*) ;; *) fail "$1 runs Tumbra with '$args', not on a window of its own" ;; esac
    SAVER_WINDOW=${args#/p }
}

# window_has_clock WINDOW: the window shows more than the black of the first frame.
window_has_clock() {
    local out counts
    out=$("$TUMBRA_TEST_HOST" --colors "$1") || return 1
    read -r -a counts <<<"$out"
    [ "${counts[1]}" -ge 3 ]
}

# expect_ended_by PID WHAT COMMAND...: the saver PID (started by a host, not by this script) ends
# within EXIT_LIMIT seconds after COMMAND, which does WHAT.
expect_ended_by() {
    local pid=$1 what=$2 start
    shift 2
    start=$(now)
    "$@"
    if wait_until "$EXIT_LIMIT" process_gone "$pid"; then
        echo "Tumbra ended $(elapsed_since "$start")s after $what"
    else
        fail "Tumbra still runs after $what"
    fi
}
