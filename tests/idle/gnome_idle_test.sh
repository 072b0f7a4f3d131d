#!/usr/bin/env bash
# tumbra-idle on GNOME's path, without a display: a private session bus with a stand-in for
# Mutter's IdleMonitor, and a stand-in saver beside tumbra-idle that notes its starts and ends.
# tumbra-idle asks for an idle watch of the timeout, starts the saver when it fires, ends it at
# the next activity, starts it again at the next idle time, and after SIGTERM ends it and exits 0.
# A monitor that stops answering never holds tumbra-idle: with the user-active watch unanswered,
# SIGTERM still ends the saver and tumbra-idle within a second (SIGNAL_LIMIT allows for a loaded
# machine); a monitor silent from the start counts as none after a bound (exit code 2), and
# SIGTERM meanwhile ends tumbra-idle with 0.
# Usage: gnome_idle_test.sh IDLE_PROGRAM FAKE_MONITOR
. "$(dirname "$0")/../lib.sh"
TUMBRA_IDLE=$1
FAKE_MONITOR=$2
command -v dbus-daemon >/dev/null || { echo "SKIP: no dbus-daemon"; exit 77; }

make_work gnome-idle
show_on_failure "$WORK/idle.out"

exec {address_fd}>"$WORK/address"
dbus-daemon --session --nofork --nopidfile --print-address="$address_fd" &
bus_pid=$!
exec {address_fd}>&-
on_exit "end_process $bus_pid"
wait_until "$WAIT_LIMIT" test -s "$WORK/address" || fail_now "no private bus"
address=$(head -1 "$WORK/address")

mkfifo "$WORK/commands"
DBUS_SESSION_BUS_ADDRESS=$address "$FAKE_MONITOR" <"$WORK/commands" >"$WORK/monitor.out" 2>&1 &
monitor_pid=$!
on_exit "end_process $monitor_pid"
exec {commands}>"$WORK/commands"
on_exit 'exec {commands}>&-'
wait_until "$WAIT_LIMIT" grep -q '^ready$' "$WORK/monitor.out" ||
    fail_now "the stand-in monitor did not start: $(cat "$WORK/monitor.out")"

# The stand-in saver: one line for each start (its arguments) and each end by SIGTERM.
mkdir "$WORK/bin"
cp "$TUMBRA_IDLE" "$WORK/bin/tumbra-idle"
cat >"$WORK/bin/Tumbra.scr" <<END
#!/bin/sh
echo "start \$*" >>"$WORK/saver.log"
trap 'echo end >>"$WORK/saver.log"; exit 0' TERM
while :; do sleep 0.05; done
END
chmod +x "$WORK/bin/Tumbra.scr"
touch "$WORK/saver.log"
lines() { [ "$(grep -c "^$1" "$WORK/saver.log")" -eq "$2" ]; }
savers() { pgrep -f "$WORK/bin/Tumbra.scr" | paste -sd ' '; }

env -i PATH=/usr/bin:/bin DBUS_SESSION_BUS_ADDRESS="$address" "$WORK/bin/tumbra-idle" \
    --timeout 3 >"$WORK/idle.out" 2>&1 &
idle_pid=$!
on_exit 'end_process "$idle_pid"'
wait_until "$WAIT_LIMIT" grep -q '^idle-watch [0-9]* 3000$' "$WORK/monitor.out" ||
    fail_now "no idle watch of 3000 ms: $(cat "$WORK/monitor.out")"
lines start 0 || fail "the saver started before the session was idle"

echo idle >&"$commands"
wait_until "$WAIT_LIMIT" lines 'start /s' 1 || fail_now "idle started no saver"
wait_until "$WAIT_LIMIT" grep -q '^active-watch' "$WORK/monitor.out" || fail_now "no user-active watch"
echo active >&"$commands"
wait_until "$WAIT_LIMIT" lines end 1 || fail_now "activity did not end the saver"
echo idle >&"$commands"
wait_until "$WAIT_LIMIT" lines 'start /s' 2 || fail_now "the next idle time started no saver"
wait_until "$WAIT_LIMIT" eval '[ -n "$(savers)" ]' || fail_now "no saver runs"

kill -TERM "$idle_pid"
expect_exit "$idle_pid" 0 "tumbra-idle after SIGTERM"
idle_pid=""
lines end 2 || fail "SIGTERM did not end the saver: $(cat "$WORK/saver.log")"
[ -z "$(savers)" ] || fail "savers left: $(savers)"

# The monitor answers the idle watch, then no more.
SIGNAL_LIMIT=${SIGNAL_LIMIT:-2}
start_idle() {
    env -i PATH=/usr/bin:/bin DBUS_SESSION_BUS_ADDRESS="$address" "$WORK/bin/tumbra-idle" \
        --timeout 3 >"$WORK/idle.out" 2>&1 &
    idle_pid=$!
}
start_idle
wait_until "$WAIT_LIMIT" eval '[ "$(grep -c "^idle-watch" "$WORK/monitor.out")" -eq 2 ]' ||
    fail_now "no second idle watch: $(cat "$WORK/monitor.out")"
echo silent >&"$commands"
echo idle >&"$commands"
wait_until "$WAIT_LIMIT" lines 'start /s' 3 || fail_now "idle started no saver"
wait_until "$WAIT_LIMIT" grep -q '^held active-watch' "$WORK/monitor.out" ||
    fail_now "no user-active watch asked for: $(cat "$WORK/monitor.out")"
kill -TERM "$idle_pid"
EXIT_LIMIT=$SIGNAL_LIMIT expect_exit "$idle_pid" 0 "SIGTERM with the user-active watch unanswered"
lines end 3 || fail "the saver was not ended through its normal close: $(cat "$WORK/saver.log")"
[ -z "$(savers)" ] || fail "savers left: $(savers)"

# A monitor silent from the start: none after the bound, or SIGTERM meanwhile.
start_idle
EXIT_LIMIT=$WAIT_LIMIT expect_exit "$idle_pid" 2 "a silent monitor"
grep -q 'does not answer' "$WORK/idle.out" || fail "no word of the silent monitor: $(cat "$WORK/idle.out")"
# shellcheck disable=SC2034 # read in the eval below
held=$(grep -c '^held idle-watch' "$WORK/monitor.out")
start_idle
wait_until "$WAIT_LIMIT" eval '[ "$(grep -c "^held idle-watch" "$WORK/monitor.out")" -gt "$held" ]' ||
    fail_now "tumbra-idle asked the silent monitor nothing"
kill -TERM "$idle_pid"
EXIT_LIMIT=$SIGNAL_LIMIT expect_exit "$idle_pid" 0 "SIGTERM while the monitor is silent"
idle_pid=""
finish
