#!/usr/bin/env bash
# tumbra-xscreensaver-add against a table of ~/.xscreensaver files: missing, one as XScreenSaver
# writes it, one that already lists Tumbra, one with comments, odd spacing and continued lines,
# lists that end in a backslash at the end of the file, one without a list, one behind a link,
# and a read-only one. Every line that the tool need not touch must come out byte for byte, and a
# second run must change nothing. (Another program saving the file between the tool's steps is
# tested on the tool's steps themselves, in tests/platform/XScreenSaverAddTest.cpp.)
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

# --- an unknown option ------------------------------------------------------------------------
OUT=$(HOME=$WORK/missing "$tool" --bogus 2>&1)
STATUS=$?
[ "$STATUS" -eq 2 ] || fail "unknown option: exit code $STATUS: $OUT"

finish
