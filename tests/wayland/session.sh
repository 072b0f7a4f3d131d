# shellcheck shell=bash
# The home of a Wayland test session. sway refuses to run as root: under root the session is a
# system user's of its own (use_host_user).
# session_home USER HOME PROGRAM...: HOME becomes a folder that user owns, with runtime/
# (private), bin/ holding the programs (the build folder may lie under /root, where that user may
# not run them), and config/tumbra/registry.ini naming stored.ini: seconds on, a blue inner panel,
# a green frame, a black background. The array program_env (the test declares it) gets what the
# programs are started with: the key store's folder, and the sanitizer build's options, leak
# suppressions and module keeper. Files the test adds later go to the user with give_home HOME.
session_home() {
    use_host_user "$1"
    local home=$2 name
    shift 2
    mkdir -p "$home/runtime" "$home/bin" "$home/config/tumbra"
    chmod 0700 "$home/runtime"
    cp "$@" "$home/bin/"
    program_env+=(XDG_CONFIG_HOME="$home/config")
    for name in ASAN_OPTIONS UBSAN_OPTIONS; do
        [ -n "${!name:-}" ] && program_env+=("$name=${!name}")
    done
    if [ -n "${LSAN_OPTIONS:-}" ]; then
        cp "$(dirname "${BASH_SOURCE[0]}")/../lsan.supp" "$home/lsan.supp"
        program_env+=("LSAN_OPTIONS=suppressions=$home/lsan.supp:print_suppressions=0")
    fi
    if [ -n "${TUMBRA_PRELOAD:-}" ]; then
        cp "$TUMBRA_PRELOAD" "$home/bin/preload.so"
        program_env+=(LD_PRELOAD="$home/bin/preload.so")
    fi
    printf '\x01\x01\x00\x00\xff\x00\x00\xff\x00\x00\xff\xff\xff\x00\x0b\x00\x00\x00DejaVu Sans\x01\x00\x00\x00' \
        >"$home/stored.ini"
    printf '[Control Panel/Desktop]\nTumbra.ini=%s\n' "$home/stored.ini" \
        >"$home/config/tumbra/registry.ini"
    give_home "$home"
}
give_home() { chown -R "$HOST_USER" "$1"; }
