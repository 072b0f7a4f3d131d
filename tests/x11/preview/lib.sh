# shellcheck shell=bash disable=SC2034 # the variables are read by the scripts that source it
# Shared helpers of the preview tests. Sourced; needs DISPLAY, TUMBRA_SCR and TUMBRA_TEST_HOST.
set -u

# Generous limits: the program ends in well under a second, but a loaded machine or a sanitizer
# build may take longer. Each wait prints what it measured.
EXIT_LIMIT=${EXIT_LIMIT:-5}
WAIT_LIMIT=${WAIT_LIMIT:-30}

# The sanitizer build preloads a helper into the program (see tests/x11/KeepModules.cpp).
if [ -n "${TUMBRA_PRELOAD:-}" ]; then
    export LD_PRELOAD="$TUMBRA_PRELOAD${LD_PRELOAD:+:$LD_PRELOAD}"
    export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}verify_asan_link_order=0"
fi

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
    exit 0
}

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

# The error box the program shows for an exception.
error_box() { xdotool search --name '^Tumbra XE$' 2>/dev/null | head -1; }
has_error_box() { [ -n "$(error_box)" ]; }

# expect_exit PID CODE WHAT: the process ends within EXIT_LIMIT seconds with exit code CODE.
expect_exit() {
    local pid=$1 code=$2 what=$3 start status
    start=$(now)
    if ! wait_until "$EXIT_LIMIT" eval "! kill -0 $pid 2>/dev/null"; then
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

# No process of ours is left but the test host.
expect_no_orphans() {
    local left
    left=$(pgrep -P $$ | grep -v -x "${HOST_PID:-none}" | while read -r p; do
        # The pipelines of this check are children too.
        [ "$(cat /proc/"$p"/comm 2>/dev/null)" = bash ] || echo "$p"
    done)
    [ -z "$left" ] || fail "$1: processes left: $(ps -o pid=,args= -p "$left" | tr '\n' ';')"
    return 0
}

# install_tumbra: installs the build into a fresh prefix; PREFIX is its path, removed at exit.
install_tumbra() {
    PREFIX=$(mktemp -d /tmp/tumbra-install.XXXXXX)
    trap 'rm -rf "$PREFIX"' EXIT
    cmake --install "$TUMBRA_BUILD_DIR" --prefix "$PREFIX" >/dev/null ||
        { echo "cmake --install failed" >&2; exit 1; }
    LAUNCHER=$PREFIX/libexec/xscreensaver/tumbra
}

# The arguments a process runs with, one a line, after its program name.
arguments_of() { tr '\0' '\n' <"/proc/$1/cmdline" 2>/dev/null | tail -n +2; }
# runs_program PID: the process has become Tumbra.scr.
runs_program() { [ "$(cat "/proc/$1/comm" 2>/dev/null)" = Tumbra.scr ]; }
