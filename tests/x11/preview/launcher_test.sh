#!/usr/bin/env bash
# The launcher the screen-saver hosts run, as installed: XSCREENSAVER_WINDOW (hex or decimal),
# --window-id and -window-id each end in a preview inside that window; it becomes the program
# itself, so SIGTERM to it ends the saver; --root without a window runs the full-screen clock,
# --setup the settings dialog; an unknown option is refused.
. "$(dirname "$0")/../../lib.sh"
install_tumbra
# The settings dialog first gives the user a settings file of their own: a home of the test's.
export HOME=$PREFIX/home
unset XDG_CONFIG_HOME
mkdir -p "$HOME"

check_launch() {
    local what=$1 pid
    shift
    start_host 360 240
    local id_hex id_dec
    id_hex=$(printf '0x%x' "$HOST_ID")
    id_dec=$HOST_ID
    local args=()
    for a in "$@"; do
        a=${a//HEX/$id_hex}
        args+=("${a//DEC/$id_dec}")
    done
    env "${args[@]}" &
    pid=$!
    wait_until "$WAIT_LIMIT" child_is "$HOST_ID" "360x240+0+0" ||
        fail "$what: the host's child is '$(first_child "$HOST_ID")'"
    runs_program "$pid" || fail "$what: the launcher did not become the program"
    kill -TERM "$pid"
    expect_exit "$pid" 0 "$what"
    stop_host
}

check_launch "XSCREENSAVER_WINDOW hex with --root" XSCREENSAVER_WINDOW=HEX "$LAUNCHER" --root
check_launch "XSCREENSAVER_WINDOW decimal, no option" XSCREENSAVER_WINDOW=DEC "$LAUNCHER"
check_launch "--window-id hex" -u XSCREENSAVER_WINDOW "$LAUNCHER" --window-id HEX
check_launch "-window-id decimal" -u XSCREENSAVER_WINDOW "$LAUNCHER" -window-id DEC
check_launch "--window-id=ID" -u XSCREENSAVER_WINDOW "$LAUNCHER" --window-id=HEX
check_launch "--window-id before the environment's window" XSCREENSAVER_WINDOW=1 "$LAUNCHER" \
    -root --window-id HEX

# What each command line becomes.
check_exec() {
    local what=$1 expected=$2 pid
    shift 2
    env -u XSCREENSAVER_WINDOW "$LAUNCHER" "$@" &
    pid=$!
    wait_until "$WAIT_LIMIT" runs_program "$pid" || fail "$what: the program did not start"
    local got
    got=$(arguments_of "$pid" | paste -sd ' ')
    [ "$got" = "$expected" ] || fail "$what: runs with '$got', expected '$expected'"
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null
}
check_exec "--root without a window" "/s" --root
check_exec "--setup" "" --setup
check_exec "-setup with a window" "" -setup --window-id 5
check_exec "no option" ""
# The switches for one run follow the program's own arguments; the last of one counts, and the
# settings dialog takes none.
check_exec "--root with both switches on" "/s --monitors=1 --screen-care=1" \
    --every-monitor -screen-care --root
check_exec "both switches off, the last counts" "/s --monitors=0 --screen-care=0" \
    --root --screen-care --no-screen-care -no-every-monitor
check_exec "a switch with --setup" "" --setup --every-monitor
# XScreenSaver's page offers the burn-in switch, on or off, or the settings' own choice: each
# of its options is one the launcher knows.
xml=$PREFIX/share/xscreensaver/config/tumbra.xml
offered=$(xmllint --xpath '//select[@id="screen-care"]/option/@arg-set' "$xml" |
    grep -o '"[^"]*"' | tr -d '"' | paste -sd ' ')
[ "$offered" = "--screen-care --no-screen-care" ] || fail "tumbra.xml offers '$offered'"
[ "$(xmllint --xpath 'count(//select[@id="screen-care"]/option[not(@arg-set)])' "$xml")" = 1 ] ||
    fail "tumbra.xml has no choice that keeps the settings' own"
check_exec "the page's burn-in choice on" "/s --screen-care=1" --root --screen-care
check_exec "the page's burn-in choice off" "/s --screen-care=0" --root --no-screen-care
# Text from outside reaches the program as one argument, never through a shell.
check_exec "a window id with shell text" '/p $(touch /tmp/tumbra-injected);x' \
    --window-id '$(touch /tmp/tumbra-injected);x'
[ -e /tmp/tumbra-injected ] && fail "text of a window id was run"

output=$(env -u XSCREENSAVER_WINDOW "$LAUNCHER" --bogus 2>&1)
status=$?
[ "$status" -eq 1 ] || fail "an unknown option gave exit code $status"
case $output in *"unknown option: --bogus"*) ;; *) fail "no message for an unknown option: $output" ;; esac
output=$(env -u XSCREENSAVER_WINDOW "$LAUNCHER" --root --every-monitors 2>&1)
[ $? -eq 1 ] || fail "a misspelt switch was accepted"
case $output in *"unknown option: --every-monitors"*) ;; *) fail "no message for a misspelt switch: $output" ;; esac
output=$("$LAUNCHER" --window-id 2>&1)
[ $? -eq 1 ] || fail "--window-id without an id was accepted"

expect_no_orphans "launcher"
finish
