#!/usr/bin/env bash
# tumbra-xscreensaver-add against a table of ~/.xscreensaver files: missing, one as XScreenSaver
# writes it, one that already lists Tumbra, one with comments, odd spacing and continued lines,
# lists that end in a backslash at the end of the file, one without a list, one behind a link,
# and a read-only one. Every line that the tool need not touch must come out byte for byte, and a
# second run must change nothing. Then the installed tool held after each of its steps from
# outside (strace stops it there): SIGTERM, SIGKILL, another program appending to the file or
# rewriting it at each step never lose the user's lines, and the exit code says what happened;
# and the way for file systems that cannot swap two names. (Another program saving the file
# between the steps is also tested on the steps themselves, in
# tests/platform/XScreenSaverAddTest.cpp.)
# Usage: xscreensaver_add_test.sh PATH/TO/tumbra-xscreensaver-add
. "$(dirname "$0")/../lib.sh"
tool=$1
defaults=/etc/X11/app-defaults/XScreenSaver
[ -r "$defaults" ] || { echo "SKIP: XScreenSaver is not installed ($defaults)"; exit 77; }

make_work xss-add
chmod 755 "$WORK"

# The defaults' list, as its lines stand in the file: "*programs:" and what continues it.
awk '/^\*programs:/ { on = 1 } on { print; if ($0 !~ /\\$/) exit }' "$defaults" >"$WORK/list"
default_count=$(grep -c '\\n' "$WORK/list")
[ "$default_count" -gt 10 ] || fail "cannot read the defaults' list: $default_count entries"
entry=$(printf '  GL: \t\t\t\ttumbra --root\t\t\t\t    \\n')

# run HOME: runs the tool; OUT and STATUS are what it said and its exit code.
run() {
    OUT=$(HOME=$1 "$tool" 2>&1)
    STATUS=$?
}
# case_home NAME: a fresh home for one case.
case_home() {
    mkdir -p "$WORK/$1"
    echo "$WORK/$1"
}
# expect_added NAME HOME EXPECTED_FILE NUMBER: the tool made exactly the expected file, said so
# with Tumbra's number, and a second run leaves it alone.
expect_added() {
    local name=$1 home=$2 expected=$3 number=$4
    [ "$STATUS" -eq 0 ] || fail "$name: exit code $STATUS: $OUT"
    cmp -s "$home/.xscreensaver" "$expected" ||
        fail "$name: the file differs from the expected one:
$(diff "$expected" "$home/.xscreensaver" | head -20)"
    grep -q "(number $number)" <<<"$OUT" || fail "$name: Tumbra's number is not $number: $OUT"
    grep -q "xscreensaver-command -select $number" <<<"$OUT" || fail "$name: no hint to try it: $OUT"
    cp "$home/.xscreensaver" "$WORK/before"
    run "$home"
    [ "$STATUS" -eq 0 ] || fail "$name, run again: exit code $STATUS: $OUT"
    cmp -s "$home/.xscreensaver" "$WORK/before" || fail "$name, run again: the file changed"
    grep -q "already in your XScreenSaver list .*(number $number)" <<<"$OUT" ||
        fail "$name, run again: $OUT"
    [ -z "$(find "$home" -name '.xscreensaver.*')" ] || fail "$name: a temporary file is left"
}

# --- missing: made from the defaults' list, Tumbra last -------------------------------------
home=$(case_home missing)
run "$home"
# The file's own heading (a few comment lines up to the first empty line), then the list.
{
    sed -n '1,/^$/p' "$home/.xscreensaver"
    sed -e '1s/^\*programs:/programs:/' -e '$s/$/\\/' "$WORK/list"
    printf '%s\n' "$entry"
} >"$WORK/expected.missing"
grep -q '^# XScreenSaver Preferences File$' "$home/.xscreensaver" || fail "missing: no heading"
grep -q "^Made ~/.xscreensaver from XScreenSaver's defaults" <<<"$OUT" || fail "missing: $OUT"
[ "$(stat -c %a "$home/.xscreensaver")" = 644 ] || fail "missing: mode $(stat -c %a "$home/.xscreensaver")"
expect_added missing "$home" "$WORK/expected.missing" $((default_count + 1))

# --- the defaults, as XScreenSaver writes them, with settings before and after the list ------
home=$(case_home defaults)
{
    printf '# XScreenSaver Preferences File\n# Written by xscreensaver-settings 6.06.\n\n'
    printf 'timeout:\t0:10:00\nmode:\t\trandom\nselected:\t3\n\n'
    sed -e '1s/^\*programs:/programs:/' "$WORK/list"
    printf '\n\npointerHysteresis:\t10\n'
} >"$WORK/base"
cp "$WORK/base" "$home/.xscreensaver"
{
    printf '# XScreenSaver Preferences File\n# Written by xscreensaver-settings 6.06.\n\n'
    printf 'timeout:\t0:10:00\nmode:\t\trandom\nselected:\t3\n\n'
    sed -e '1s/^\*programs:/programs:/' -e '$s/$/\\/' "$WORK/list"
    printf '%s\n' "$entry"
    printf '\n\npointerHysteresis:\t10\n'
} >"$WORK/expected.defaults"
chmod 600 "$home/.xscreensaver"
run "$home"
grep -q '^Added Tumbra to your XScreenSaver list in ~/.xscreensaver' <<<"$OUT" || fail "defaults: $OUT"
[ "$(stat -c %a "$home/.xscreensaver")" = 600 ] || fail "defaults: the file's mode changed"
expect_added defaults "$home" "$WORK/expected.defaults" $((default_count + 1))

# --- already listed, in the forms a user or an older version may have written ----------------
for listed in \
    '- GL: /usr/libexec/xscreensaver/tumbra --root \n\' \
    '"Tumbra clock"  tumbra -root \n\' \
    'GL:tumbra\n\'; do
    home=$(case_home listed)
    printf 'mode:\tone\nselected:\t1\nprograms:\t\\\n  maze -root \\n\\\n  %s\n  qix -root \\n\n' \
        "$listed" >"$home/.xscreensaver"
    cp "$home/.xscreensaver" "$WORK/before.listed"
    run "$home"
    [ "$STATUS" -eq 0 ] || fail "listed ($listed): exit code $STATUS: $OUT"
    cmp -s "$home/.xscreensaver" "$WORK/before.listed" || fail "listed ($listed): the file changed"
    grep -q 'already in your XScreenSaver list .*(number 2)' <<<"$OUT" || fail "listed ($listed): $OUT"
    rm -rf "$home"
done

# --- comments, odd spacing, continued lines, no newline at the end ---------------------------
# A commented-out list that names Tumbra does not count, the last list is the one XScreenSaver
# uses, an entry continued over two lines is one entry, and the last entry has no "\n".
home=$(case_home odd)
printf '%s\n' \
    '! programs: tumbra --root \n' \
    '#programs:  GL: tumbra --root' \
    'programs: old -root' \
    '   Mode :  one' \
    '  programs:   "Maze"   maze -root   \n\' \
    '	- mono:	  attraction -root -mode lines \' \
    '		  -segments 200	\n\' \
    '	\' \
    '  GL:  glplanet  -root' \
    '; the end' | head -c -1 >"$home/.xscreensaver"
printf '%s\n' \
    '! programs: tumbra --root \n' \
    '#programs:  GL: tumbra --root' \
    'programs: old -root' \
    '   Mode :  one' \
    '  programs:   "Maze"   maze -root   \n\' \
    '	- mono:	  attraction -root -mode lines \' \
    '		  -segments 200	\n\' \
    '	\' \
    '  GL:  glplanet  -root \n\' \
    "$entry" \
    '; the end' | head -c -1 >"$WORK/expected.odd"
run "$home"
expect_added odd "$home" "$WORK/expected.odd" 4

# --- a list whose last line continues past the end of the file -----------------------------
# XScreenSaver drops such a backslash: the list holds maze and qix, so Tumbra is number 3, and the
# backslash goes on into Tumbra's line (after a "\n" where the last entry has none).
while IFS='|' read -r name last ends kept; do
    home=$(case_home "dangling-$name")
    printf 'mode:\tone\nprograms:\t\\\n  maze -root \\n\\\n%s' "$last" >"$home/.xscreensaver"
    [ "$ends" = "line break" ] && echo >>"$home/.xscreensaver"
    printf 'mode:\tone\nprograms:\t\\\n  maze -root \\n\\\n%s\n%s\n' "$kept" "$entry" \
        >"$WORK/expected.dangling-$name"
    run "$home"
    expect_added "dangling ($name, $ends)" "$home" "$WORK/expected.dangling-$name" 3
done <<'EOF'
n|  qix -root \n\|line break|  qix -root \n\
n-eof|  qix -root \n\|end of file|  qix -root \n\
plain|  qix -root \|line break|  qix -root  \n\
plain-eof|  qix -root \|end of file|  qix -root  \n\
EOF

# --- an empty list, and a file without a list (XScreenSaver then uses the defaults' one) -----
home=$(case_home empty)
printf 'programs:\nlock:\tFalse\n' >"$home/.xscreensaver"
printf 'programs:\\\n%s\nlock:\tFalse\n' "$entry" >"$WORK/expected.empty"
run "$home"
expect_added empty "$home" "$WORK/expected.empty" 1

home=$(case_home nolist)
printf 'mode:\tone\nselected:\t0' >"$home/.xscreensaver"
{
    printf 'mode:\tone\nselected:\t0\n\n'
    sed -e '1s/^\*programs:/programs:/' -e '$s/$/\\/' "$WORK/list"
    printf '%s\n' "$entry"
} >"$WORK/expected.nolist"
run "$home"
expect_added nolist "$home" "$WORK/expected.nolist" $((default_count + 1))

# --- a link to a file kept elsewhere: the file is edited, the link stays ----------------------
home=$(case_home link)
mkdir "$home/dotfiles"
printf 'programs:\tmaze -root\n' >"$home/dotfiles/xscreensaver"
ln -s dotfiles/xscreensaver "$home/.xscreensaver"
run "$home"
[ -L "$home/.xscreensaver" ] || fail "link: the link was replaced by a file"
printf 'programs:\tmaze -root \\n\\\n%s\n' "$entry" >"$WORK/expected.link"
expect_added link "$home" "$WORK/expected.link" 2

# --- read-only: a clear error, the file unchanged ---------------------------------------------
# Root may write any file, so this case runs as a user without that right.
as=()
if [ "$(id -u)" -eq 0 ]; then
    as=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi
home=$(case_home readonly)
printf 'programs:\tmaze -root \\n\n' >"$home/.xscreensaver"
chmod 444 "$home/.xscreensaver"
[ "$(id -u)" -eq 0 ] && chown -R nobody "$home" && chmod 444 "$home/.xscreensaver"
cp "$home/.xscreensaver" "$WORK/before.readonly"
OUT=$(HOME=$home "${as[@]}" "$tool" 2>&1)
STATUS=$?
[ "$STATUS" -eq 1 ] || fail "read-only: exit code $STATUS, expected 1: $OUT"
grep -q 'cannot change ~/.xscreensaver: the file is read-only; nothing changed' <<<"$OUT" ||
    fail "read-only: the message reads: $OUT"
cmp -s "$home/.xscreensaver" "$WORK/before.readonly" || fail "read-only: the file changed"
[ "$(stat -c %a "$home/.xscreensaver")" = 444 ] || fail "read-only: the mode changed"
[ -z "$(find "$home" -name '.xscreensaver.*')" ] || fail "read-only: a temporary file is left"

# A read-only file that already lists Tumbra is fine.
printf 'programs:\tGL: tumbra --root \\n\n' >"$home/ro2"
chmod 444 "$home/ro2"
mv "$home/ro2" "$home/.xscreensaver" 2>/dev/null || { rm -f "$home/.xscreensaver"; mv "$home/ro2" "$home/.xscreensaver"; }
OUT=$(HOME=$home "${as[@]}" "$tool" 2>&1)
STATUS=$?
[ "$STATUS" -eq 0 ] || fail "read-only, listed: exit code $STATUS: $OUT"

# --- held after each step: signals and other writers ------------------------------------------
# hold SYSCALL HOME: the tool runs in HOME under strace, which stops it (SIGSTOP) right after
# its first call of SYSCALL (for access, the first on ~/.xscreensaver: the loader makes one
# before); PID is the tool's process, TRACER strace's, which ends as the tool does. False when the
# tool ended without that call.
# LeakSanitizer (in the sanitizer build) cannot work under strace's ptrace: off for those runs.
no_leak_check="ASAN_OPTIONS=${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0"
held_or_ended() { grep -q -e 'stopped by SIGSTOP' -e '^+++' "$WORK/trace"; }
hold() {
    local syscall=$1 home=$2 only=()
    [ "$syscall" = access ] && only=(-P "$home/.xscreensaver")
    : >"$WORK/trace"
    HOME=$home env "$no_leak_check" strace -o "$WORK/trace" "${only[@]}" -e trace="$syscall" \
        -e inject="$syscall":signal=SIGSTOP:when=1 "$tool" >"$WORK/held.out" 2>&1 &
    TRACER=$!
    wait_until "$WAIT_LIMIT" held_or_ended ||
        fail_now "$syscall: the tool was not held: $(cat "$WORK/trace" "$WORK/held.out")"
    if ! grep -q 'stopped by SIGSTOP' "$WORK/trace"; then
        wait "$TRACER"
        return 1
    fi
    PID=$(pgrep -P "$TRACER")
    grep -B2 'stopped by SIGSTOP' "$WORK/trace" | grep -q -e '\.xscreensaver' -e '^fsync' ||
        fail_now "$syscall: held at another call: $(cat "$WORK/trace")"
}
# release: the held tool goes on; STATUS is its exit code, OUT what it said.
release() {
    kill -CONT "$PID" 2>/dev/null
    wait "$TRACER"
    STATUS=$?
    OUT=$(cat "$WORK/held.out")
}
user_lines() { printf 'timeout:\t0:10:00\nprograms:\t\\\n  maze -root \\n\\\n  qix -root \\n\nlock:\tFalse\n'; }
edited_lines() {
    printf 'timeout:\t0:10:00\nprograms:\t\\\n  maze -root \\n\\\n  qix -root \\n\\\n%s\nlock:\tFalse\n' "$entry"
}
# has_lines FILE EXPECTED...: FILE holds exactly one of the texts in the files EXPECTED.
has_lines() {
    local file=$1 expected
    shift
    for expected in "$@"; do cmp -s "$file" "$expected" && return 0; done
    return 1
}
# no_temporary HOME: nothing but ~/.xscreensaver in HOME.
no_temporary() { [ "$(find "$1" -mindepth 1 -not -name .xscreensaver | wc -l)" -eq 0 ]; }

user_lines >"$WORK/user"
edited_lines >"$WORK/edited"
{ edited_lines; echo '! appended'; } >"$WORK/edited+appended"

# Each step is held right after the call that ends it: the file read (access, the write check),
# the edited file written beside it (fsync), the two names
# swapped (renameat2), the old file removed (unlink); and after a plain rename, a call the tool
# makes only where it cannot swap names (the case is left out when it makes none).
for step in access fsync rename renameat2 unlink; do
    before_swap=false
    if [ "$step" = access ] || [ "$step" = fsync ] || [ "$step" = rename ]; then
        before_swap=true
    fi
    for action in TERM KILL append rewrite; do
        what="held after $step, $action"
        home=$(case_home "held-$step-$action")
        user_lines >"$home/.xscreensaver"
        if ! hold "$step" "$home"; then
            echo "$what: the tool makes no such call"
            continue
        fi
        case $action in
            TERM) kill -TERM "$PID" ;;
            KILL) kill -KILL "$PID" ;;
            append) echo '! appended' >>"$home/.xscreensaver" ;;
            rewrite)
                { cat "$home/.xscreensaver"; echo '! appended'; } >"$home/new"
                mv "$home/new" "$home/.xscreensaver"
                ;;
        esac
        release
        echo "$what: exit code $STATUS"
        case $action in
            TERM)
                if $before_swap; then
                    [ "$STATUS" -eq 1 ] || fail "$what: exit code $STATUS: $OUT"
                    grep -q 'stopped by a signal; ~/.xscreensaver is as it was' <<<"$OUT" ||
                        fail "$what: $OUT"
                    cmp -s "$home/.xscreensaver" "$WORK/user" || fail "$what: the file changed"
                else
                    [ "$STATUS" -eq 0 ] || fail "$what: exit code $STATUS: $OUT"
                    cmp -s "$home/.xscreensaver" "$WORK/edited" || fail "$what: not edited"
                fi
                no_temporary "$home" || fail "$what: left: $(ls -A "$home")"
                ;;
            KILL)
                [ "$STATUS" -ne 0 ] || fail "$what: exit code 0"
                has_lines "$home/.xscreensaver" "$WORK/user" "$WORK/edited" ||
                    fail "$what: the file is neither the user's nor the edited one"
                # A second run finds the user's file and finishes the edit.
                run "$home"
                [ "$STATUS" -eq 0 ] || fail "$what, run again: exit code $STATUS: $OUT"
                grep -q '^Made' <<<"$OUT" && fail "$what, run again: the file was made afresh"
                cmp -s "$home/.xscreensaver" "$WORK/edited" || fail "$what, run again: not edited"
                ;;
            append | rewrite)
                [ "$STATUS" -eq 0 ] || fail "$what: exit code $STATUS: $OUT"
                # Before the swap the check after it sees the save, which is swapped back and
                # edited again; after it the save is made on the edited file: either way both.
                cmp -s "$home/.xscreensaver" "$WORK/edited+appended" ||
                    fail "$what: $(diff "$WORK/edited+appended" "$home/.xscreensaver")"
                no_temporary "$home" || fail "$what: left: $(ls -A "$home")"
                ;;
        esac
    done
done

# Where the file system cannot swap two names (the swap is refused as a network file system
# refuses it), the file as it was is kept under a backup name the tool tells of.
home=$(case_home no-exchange)
user_lines >"$home/.xscreensaver"
OUT=$(HOME=$home env "$no_leak_check" strace -o /dev/null -e trace=renameat2 \
    -e inject=renameat2:error=EINVAL "$tool" 2>&1)
STATUS=$?
[ "$STATUS" -eq 0 ] || fail "no swap: exit code $STATUS: $OUT"
cmp -s "$home/.xscreensaver" "$WORK/edited" || fail "no swap: not edited"
cmp -s "$home/.xscreensaver.tumbra-backup" "$WORK/user" || fail "no swap: no backup of the file"
grep -q 'kept as ~/.xscreensaver.tumbra-backup' <<<"$OUT" || fail "no swap: the backup is not named: $OUT"

# --- an unknown option ------------------------------------------------------------------------
OUT=$(HOME=$WORK/missing "$tool" --bogus 2>&1)
STATUS=$?
[ "$STATUS" -eq 2 ] || fail "unknown option: exit code $STATUS: $OUT"

finish
