#!/usr/bin/env bash
# Without a usable HOME (unset, or naming a folder that does not exist) no mode writes a file
# anywhere: Qt keeps the shaders it composes the dialog with in memory, and creates no cache
# folder at the file system's root or at the missing home. Each mode runs until its window shows
# what it draws, then SIGTERM ends it with 0.
. "$(dirname "$0")/../lib.sh"
require_display
make_work no-home
export XDG_CONFIG_HOME="$WORK/config"
unset XDG_CACHE_HOME XDG_DATA_HOME

# What lies at the root, and in the folders that stand for a home's there.
root_entries() {
    {
        find / -mindepth 1 -maxdepth 1 -printf '%p\n'
        find /.cache /.config /.local -mindepth 1 -maxdepth 2 -printf '%p\n' 2>/dev/null
    } | sort | paste -sd ' '
}
before=$(root_entries)
# Only what a failing run left at the root is taken away again.
on_exit 'for e in /.cache /.config /.local; do case " $before " in *" $e "*) ;; *) rm -rf "${e:?}" ;; esac; done'

window_drawn() {
    local id counts
    case $1 in
        saver) id=$(full_screen_window) ;;
        preview) id=$HOST_ID ;;
        dialog) id=$(dialog_window) ;;
    esac
    [ -n "$id" ] && counts=$("$TUMBRA_TEST_HOST" --colors "$id") || return 1
    read -r -a counts <<<"$counts"
    [ "${counts[1]}" -ge 3 ] && [ "${counts[3]}" -eq 0 ]
}

for home in unset missing; do
    for mode in saver preview dialog; do
        [ "$mode" = preview ] && start_host 320 240
        mode_args "$mode" "${HOST_ID:-}"
        what="$mode with HOME $home"
        if [ "$home" = unset ]; then
            env -u HOME "$TUMBRA_SCR" "${ARGS[@]}" >"$WORK/out" 2>&1 &
        else
            HOME="$WORK/missing" "$TUMBRA_SCR" "${ARGS[@]}" >"$WORK/out" 2>&1 &
        fi
        pid=$!
        wait_until "$WAIT_LIMIT" window_drawn "$mode" || fail "$what: nothing drawn: $(cat "$WORK/out")"
        kill -TERM "$pid"
        expect_exit "$pid" 0 "$what"
        [ "$mode" = preview ] && stop_host
        [ "$(root_entries)" = "$before" ] ||
            fail "$what: the file system's root changed: $(root_entries), before: $before"
        [ ! -e "$WORK/missing" ] || fail "$what: made the missing home: $(find "$WORK/missing")"
        rm -rf "$WORK/missing"
    done
done
expect_no_orphans "no home"
finish
