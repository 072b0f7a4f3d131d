#!/usr/bin/env bash
# The settings dialog against session buses of every kind: tcp and unix, in lists of every order,
# buses that take the connection and then say nothing, answer only the authentication, answer
# late or close, and working ones. In every case the dialog opens, SIGTERM ends it with 0, and it
# starts no bus; a bus that answers in time is the one the dialog uses, any other it leaves alone
# after its one bounded look (each fake bus counts the connections it takes). A signal while the
# dialog waits for a bus ends it with 0 too.
# Needs DISPLAY and TUMBRA_SCR; exits 77 without a display.
. "$(dirname "$0")/../lib.sh"
require_display
if ! command -v dbus-daemon >/dev/null; then
    echo "SKIP: dbus-daemon is not installed"
    exit 77
fi

make_work bus-table
export XDG_CONFIG_HOME=$WORK/config HOME=$WORK/home XDG_RUNTIME_DIR=$WORK/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
FAKE_BUS=$(dirname "$0")/fake_bus.py

SERVERS=()
on_exit 'for p in "${SERVERS[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done'

# A real bus daemon, its own, at $WORK/real.
dbus-daemon --session --nofork --address="unix:path=$WORK/real" >"$WORK/real.out" 2>&1 &
SERVERS+=($!)
wait_until "$WAIT_LIMIT" test -S "$WORK/real" || fail_now "the bus daemon did not start"

# fake NAME WHERE MODE [ARGS]: a fake bus (tests/x11/fake_bus.py) listening at WHERE ("unix" or
# "tcp"); its address is in $WORK/NAME.ready, a line for each connection in $WORK/NAME.log.
fake() {
    local name=$1 where=$2
    shift 2
    [ "$where" = unix ] && where="unix:$WORK/$name"
    : >"$WORK/$name.log"
    FAKE_BUS_LOG=$WORK/$name.log FAKE_BUS_READY=$WORK/$name.ready \
        python3 "$FAKE_BUS" "$where" "$@" &
    SERVERS+=($!)
    wait_until "$WAIT_LIMIT" test -e "$WORK/$name.ready" || fail_now "the fake bus $name did not start"
}
address_of() { cat "$WORK/$1.ready"; }
connections() { wc -l <"$WORK/$1.log"; }
# more_connections BUS COUNT: BUS has taken more than COUNT connections.
more_connections() { [ "$(connections "$1")" -gt "$2" ]; }

fake tcp-silent tcp silent
fake unix-silent unix silent
fake auth-only unix auth-only
fake late-2.5 unix delay 2.5 "$WORK/real"
fake late-3.5 unix delay 3.5 "$WORK/real"
fake closes unix closes 2.5
fake relay unix delay 0 "$WORK/real"
fake tcp-relay tcp delay 0 "$WORK/real"
fake once unix once "$WORK/real"
# Where nothing listens: a unix path, and a port of this machine that was just given up.
refused_unix="unix:path=$WORK/nothing"
refused_tcp="tcp:host=127.0.0.1,port=$(python3 -c '
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])')"

# Each case: its name, the address, the fake bus that is the dialog's bus (the first that takes a
# connection) and whether the dialog uses it ("on": the look and the toolkit's own connection) or
# not ("off": the look alone).
CASES=(
    "tcp, silent|$(address_of tcp-silent)|tcp-silent|off"
    "tcp silent before a working unix bus|$(address_of tcp-silent);$(address_of relay)|tcp-silent|off"
    "unix refusing, then tcp silent|$refused_unix;$(address_of tcp-silent)|tcp-silent|off"
    "tcp refusing, then a working unix bus|$refused_tcp;$(address_of relay)|relay|on"
    "unix refusing, then a working tcp bus|$refused_unix;$(address_of tcp-relay)|tcp-relay|on"
    "a working unix bus|$(address_of relay),guid=0123|relay|on"
    "unix, silent|$(address_of unix-silent)|unix-silent|off"
    "the authentication answered, then silence|$(address_of auth-only)|auth-only|off"
    "every first answer after 2.5 s|$(address_of late-2.5)|late-2.5|off"
    "every first answer after 3.5 s|$(address_of late-3.5)|late-3.5|off"
    "closed after 2.5 s without a word|$(address_of closes)|closes|off"
)

for case in "${CASES[@]}"; do
    IFS='|' read -r what address bus use <<<"$case"
    before=$(connections "$bus")
    start=$(now)
    DBUS_SESSION_BUS_ADDRESS=$address "$TUMBRA_SCR" >"$WORK/out" 2>&1 &
    pid=$!
    if wait_until "$WAIT_LIMIT" mode_shows dialog "$pid"; then
        echo "$what: the dialog shows after $(elapsed_since "$start")s"
    else
        fail "$what: no dialog after ${WAIT_LIMIT}s: $(cat "$WORK/out")"
    fi
    kill -TERM "$pid"
    expect_exit "$pid" 0 "$what"
    expect_no_reports "$what"
    taken=$(($(connections "$bus") - before))
    if [ "$use" = on ]; then
        [ "$taken" -ge 2 ] || fail "$what: the dialog is not on the bus ($taken connections)"
    else
        [ "$taken" -eq 1 ] || fail "$what: $taken connections to the bus, expected the one look"
    fi
done

# SIGTERM while the dialog waits for a silent bus, and SIGINT and SIGHUP the same.
for signal in TERM INT HUP; do
    what="SIG$signal while the dialog waits for the bus"
    before=$(connections tcp-silent)
    DBUS_SESSION_BUS_ADDRESS=$(address_of tcp-silent) "$TUMBRA_SCR" >"$WORK/out" 2>&1 &
    pid=$!
    wait_until "$WAIT_LIMIT" more_connections tcp-silent "$before" ||
        fail "$what: the dialog did not look at the bus"
    kill -"$signal" "$pid"
    expect_exit "$pid" 0 "$what"
done

# A bus that answers the dialog's look and hangs right after it: the toolkit waits on it, and
# SIGTERM still ends the dialog with 0.
what="a bus that hangs right after the look"
DBUS_SESSION_BUS_ADDRESS=$(address_of once) "$TUMBRA_SCR" >"$WORK/out" 2>&1 &
pid=$!
wait_until "$WAIT_LIMIT" more_connections once 1 || fail "$what: the toolkit did not connect"
kill -TERM "$pid"
expect_exit "$pid" 0 "$what"

# No bus was started for the display on the way.
[ -z "$(ls -A "$HOME/.dbus/session-bus" 2>/dev/null)" ] || fail "a session bus was started"
finish
