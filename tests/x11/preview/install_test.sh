#!/usr/bin/env bash
# What "cmake --install" lays out for the screen-saver hosts, and tumbra-setup-settings, which
# gives a user a settings file of their own and points the key store at it.
. "$(dirname "$0")/../../lib.sh"
install_tumbra

for f in libexec/tumbra/Tumbra.scr libexec/tumbra/tumbra-make-settings \
    libexec/xscreensaver/tumbra bin/tumbra-setup-settings bin/tumbra-xscreensaver-add bin/tumbra; do
    [ -x "$PREFIX/$f" ] || fail "$f is not installed as a program"
done
for f in libexec/tumbra/Tumbra.ini share/xscreensaver/config/tumbra.xml \
    share/applications/screensavers/tumbra.desktop share/applications/tumbra-settings.desktop \
    share/icons/hicolor/scalable/apps/tumbra.svg share/man/man6/tumbra.6 \
    share/man/man1/tumbra-setup-settings.1 share/man/man1/tumbra-xscreensaver-add.1; do
    [ -f "$PREFIX/$f" ] || fail "$f is not installed"
done
[ "$(readlink "$PREFIX/bin/tumbra")" = ../libexec/xscreensaver/tumbra ] ||
    fail "bin/tumbra is not a relative link to the saver: $(readlink "$PREFIX/bin/tumbra")"
"$PREFIX/bin/tumbra" --help | grep -q -- '--setup' || fail "bin/tumbra does not run the saver"
# The defaults beside the installed program are the defaults, whatever the build's own file
# holds by now.
fresh=$(mktemp -u /tmp/tumbra-defaults.XXXXXX)
"$TUMBRA_BUILD_DIR/tumbra-make-settings" "$fresh"
cmp -s "$PREFIX/libexec/tumbra/Tumbra.ini" "$fresh" || fail "the installed Tumbra.ini is not the defaults"
rm -f "$fresh"

for entry in screensavers/tumbra.desktop tumbra-settings.desktop; do
    desktop-file-validate "$PREFIX/share/applications/$entry" || fail "$entry is not valid"
done
saver=$PREFIX/share/applications/screensavers/tumbra.desktop
grep -qx "Exec=$LAUNCHER --root" "$saver" || fail "the saver's Exec line: $(grep ^Exec "$saver")"
grep -qx "TryExec=$LAUNCHER" "$saver" || fail "the saver's TryExec line"
grep -qx "Categories=Screensaver;" "$saver" || fail "the saver's category"
grep -qx "OnlyShowIn=MATE;XFCE;" "$saver" || fail "the saver's desktops"
grep -qx "Exec=$LAUNCHER --setup" "$PREFIX/share/applications/tumbra-settings.desktop" ||
    fail "the settings entry's Exec line"

xml=$PREFIX/share/xscreensaver/config/tumbra.xml
xmllint --noout "$xml" || fail "tumbra.xml is not well-formed"
[ "$(xmllint --xpath 'string(/screensaver/@name)' "$xml")" = tumbra ] || fail "tumbra.xml: name"
[ "$(xmllint --xpath 'string(/screensaver/@gl)' "$xml")" = yes ] || fail "tumbra.xml: gl"
[ "$(xmllint --xpath 'string(/screensaver/command/@arg)' "$xml")" = --root ] ||
    fail "tumbra.xml: command"

# tumbra-setup-settings, in a home of its own, with spaces and non-ASCII in the path.
setup=$PREFIX/bin/tumbra-setup-settings
home=$(mktemp -d "/tmp/tumbra home.XXXXXX")
on_exit 'rm -rf "$home"'
export HOME=$home
export XDG_CONFIG_HOME="$home/Konfiguration ü"
settings=$XDG_CONFIG_HOME/tumbra/Tumbra.ini
store=$XDG_CONFIG_HOME/tumbra/registry.ini

"$setup" >/dev/null || fail "setup failed on a fresh home"
cmp -s "$settings" "$PREFIX/libexec/tumbra/Tumbra.ini" || fail "the new settings file is not the defaults"
[ "$(cat "$store")" = "$(printf '[Control Panel/Desktop]\nTumbra.ini=%s' "$settings")" ] ||
    fail "the new key store reads: $(cat "$store")"

# Run again after the user saved settings: nothing is overwritten.
printf 'saved by the user' >"$settings"
cp "$store" "$home/store.before"
"$setup" >/dev/null || fail "setup failed when run again"
[ "$(cat "$settings")" = "saved by the user" ] || fail "an existing settings file was overwritten"
cmp -s "$store" "$home/store.before" || fail "the key store changed on a second run"

# A key store with other groups and keys, the key in another letter case naming a missing file:
# the key is set, every other line kept.
cat >"$store" <<'STORE'
; my notes
[Other]
Tumbra.ini=/somewhere/else
[control panel/desktop]
Wallpaper=/pictures/sea.png
TUMBRA.INI = /gone/Tumbra.ini
[Last]
Key=Value
STORE
"$setup" >/dev/null || fail "setup failed on an existing key store"
expected="; my notes
[Other]
Tumbra.ini=/somewhere/else
[control panel/desktop]
Wallpaper=/pictures/sea.png
Tumbra.ini=$settings
[Last]
Key=Value"
[ "$(cat "$store")" = "$expected" ] || fail "the edited key store reads: $(cat "$store")"

# A key store naming another existing file is the user's choice: left alone.
own=$home/elsewhere.ini
printf 'own' >"$own"
printf '[Control Panel/Desktop]\nTumbra.ini="%s"\n' "$own" >"$store"
cp "$store" "$home/store.before"
"$setup" >/dev/null || fail "setup failed with a key store naming another file"
cmp -s "$store" "$home/store.before" || fail "a key store naming another file was changed"

# A key store that was removed is written anew; the settings file stays.
rm -f "$store"
"$setup" >/dev/null
grep -q "Tumbra.ini=$settings" "$store" || fail "the key store was not written again"

finish
