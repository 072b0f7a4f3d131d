#!/usr/bin/env bash
# tumbra-xscreensaver-add run by root for another user's home (as "sudo -E" runs it): it acts
# with that user's rights. A link the user planted to a file of root's, a link into another
# user's folder and a file the user made read-only are all left as they are, with a clear message
# and exit code 1; the user's own file is edited and stays the user's, and a file made afresh is
# the user's.
# Usage: xscreensaver_add_root_test.sh PATH/TO/tumbra-xscreensaver-add; exits 77 when not root.
. "$(dirname "$0")/../lib.sh"
tool=$1
[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root"; exit 77; }
[ -r /etc/X11/app-defaults/XScreenSaver ] || { echo "SKIP: XScreenSaver is not installed"; exit 77; }
if ! id nobody >/dev/null 2>&1 || ! id daemon >/dev/null 2>&1; then
    echo "SKIP: no users nobody and daemon"
    exit 77
fi

make_work xss-root
chmod 755 "$WORK"
# The tool may need to run from a folder the user can reach.
cp "$tool" "$WORK/tool"
chmod 755 "$WORK/tool"

# user_home NAME: a home of nobody's.
user_home() {
    mkdir -p "$WORK/$1"
    chown nobody:nogroup "$WORK/$1"
    chmod 755 "$WORK/$1"
    echo "$WORK/$1"
}
run() {
    OUT=$(cd / && HOME=$1 "$WORK/tool" 2>&1)
    STATUS=$?
}
# expect_refused WHAT FILE MESSAGE: exit code 1, MESSAGE said, FILE as it was.
expect_refused() {
    [ "$STATUS" -eq 1 ] || fail "$1: exit code $STATUS, expected 1: $OUT"
    grep -q -- "$3" <<<"$OUT" || fail "$1: the message reads: $OUT"
    cmp -s "$2" "$WORK/before" || fail "$1: $2 changed"
}
printf 'programs:\tmaze -root \\n\n' >"$WORK/user-file"

# A link to a file of root's that only root may read or write.
home=$(user_home to-root)
printf 'root only\n' >"$WORK/secret"
chmod 600 "$WORK/secret"
cp "$WORK/secret" "$WORK/before"
ln -s "$WORK/secret" "$home/.xscreensaver"
run "$home"
expect_refused "a link to root's file" "$WORK/secret" 'cannot read ~/.xscreensaver: permission denied'
[ "$(stat -c %U:%a "$WORK/secret")" = root:600 ] || fail "a link to root's file: its owner or mode changed"

# A link into another user's folder, to a file that user may write and nobody may only read.
home=$(user_home to-daemon)
mkdir "$WORK/daemon"
cp "$WORK/user-file" "$WORK/daemon/xscreensaver"
chown -R daemon "$WORK/daemon"
chmod 755 "$WORK/daemon"
chmod 644 "$WORK/daemon/xscreensaver"
cp "$WORK/daemon/xscreensaver" "$WORK/before"
ln -s "$WORK/daemon/xscreensaver" "$home/.xscreensaver"
run "$home"
expect_refused "a link into another user's folder" "$WORK/daemon/xscreensaver" 'the file is read-only'
[ -z "$(find "$WORK/daemon" -mindepth 1 -not -name xscreensaver)" ] ||
    fail "a link into another user's folder: a file was made there"

# A file the user made read-only.
home=$(user_home read-only)
cp "$WORK/user-file" "$home/.xscreensaver"
chown nobody:nogroup "$home/.xscreensaver"
chmod 400 "$home/.xscreensaver"
cp "$home/.xscreensaver" "$WORK/before"
run "$home"
expect_refused "a read-only file" "$home/.xscreensaver" 'the file is read-only; nothing changed'
[ "$(stat -c %a "$home/.xscreensaver")" = 400 ] || fail "a read-only file: its mode changed"

# The user's own file: edited, and still the user's; none at all: made, the user's.
home=$(user_home own)
cp "$WORK/user-file" "$home/.xscreensaver"
chown nobody:nogroup "$home/.xscreensaver"
chmod 600 "$home/.xscreensaver"
run "$home"
[ "$STATUS" -eq 0 ] || fail "the user's file: exit code $STATUS: $OUT"
grep -q 'tumbra --root' "$home/.xscreensaver" || fail "the user's file: not edited"
[ "$(stat -c %U:%a "$home/.xscreensaver")" = nobody:600 ] ||
    fail "the user's file: $(stat -c %U:%a "$home/.xscreensaver")"
[ "$(find "$home" -mindepth 1 | wc -l)" -eq 1 ] || fail "the user's file: left: $(ls -A "$home")"

home=$(user_home none)
run "$home"
[ "$STATUS" -eq 0 ] || fail "no file: exit code $STATUS: $OUT"
[ "$(stat -c %U "$home/.xscreensaver")" = nobody ] || fail "no file: made as $(stat -c %U "$home/.xscreensaver")"
finish
