#!/usr/bin/env bash
# The Debian package that scripts/package.sh made (scripts/test.sh makes it before the tests).
# Usage: package_test.sh contents|install|remove PACKAGE_DIR
#   contents  its files, where they go, what it declares, and lintian
#   install   installs it as a user would (apt-get install ./tumbra_*.deb) on this machine
#   remove    removes it again and checks that no file of it is left
# install and remove run around the host tests (a CTest fixture): remove runs also when they fail.
. "$(dirname "$0")/../lib.sh"
mode=$1
package_dir=$2

deb=$(first_match "$package_dir"/tumbra_*.deb) ||
    { echo "SKIP: no package in $package_dir (bash scripts/package.sh makes it)"; exit 77; }
# Marks a package that this test installed, so that a later run can tell it from one that the
# machine's owner installed, which the test leaves alone.
# Kept in a folder only root can write to, not in a shared temporary folder, since root writes
# them.
state=/var/lib/tumbra-package-test
marker=$state/installed
file_list=$state/files

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null || { echo "SKIP: installing needs root or sudo without a password"; exit 77; }
    SUDO=(sudo -n)
fi
installed() { dpkg-query -W -f='${Status}' tumbra 2>/dev/null | grep -q 'install ok installed'; }

case $mode in
contents)
    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Package)" = tumbra ] || fail "package name: $(field Package)"
    [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture: $(field Architecture)"
    depends=$(field Depends)
    echo "Depends: $depends"
    for need in libqt6widgets6 libqt6gui6 libqt6core6 libqt6openglwidgets6 libopengl0 libglu1-mesa \
        libxcb-screensaver0 libwayland-client0 libqt6dbus6 qt6-qpa-plugins fonts-dejavu-core \
        fonts-liberation2; do
        grep -Eq "(^|, )$need( |,|$)" <<<"$depends" || fail "Depends lacks $need"
    done
    for host in xscreensaver mate-screensaver; do
        grep -q "$host" <<<"$depends" && fail "Depends names $host: it is only a suggestion"
        grep -Eq "(^|, )$host(,|$)" <<<"$(field Suggests)" || fail "Suggests lacks $host"
    done

    # Qt's Wayland platform, for the clock in a Wayland session.
    grep -Eq "(^|, )qt6-wayland(,|$)" <<<"$(field Recommends)" || fail "Recommends lacks qt6-wayland"

    listing=$(dpkg-deb -c "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }')
    expect() { # MODE PATH: an entry of the package with this mode (first letters of ls -l)
        local line
        line=$(dpkg-deb -c "$deb" | awk -v p="./$2" '$6 == p { print $1; exit }')
        [ -n "$line" ] || { fail "$2 is not in the package"; return; }
        [ "$line" = "$1" ] || fail "$2 has mode $line, expected $1"
    }
    expect -rwxr-xr-x usr/libexec/tumbra/Tumbra.scr
    expect -rwxr-xr-x usr/libexec/tumbra/tumbra-make-settings
    expect -rw-r--r-- usr/libexec/tumbra/Tumbra.ini
    expect -rwxr-xr-x usr/libexec/xscreensaver/tumbra
    expect -rwxr-xr-x usr/bin/tumbra-setup-settings
    expect -rwxr-xr-x usr/bin/tumbra-xscreensaver-add
    expect -rwxr-xr-x usr/bin/tumbra-idle
    expect -rw-r--r-- usr/share/tumbra/tumbra-idle.desktop
    expect -rw-r--r-- usr/share/xscreensaver/config/tumbra.xml
    expect -rw-r--r-- usr/share/applications/screensavers/tumbra.desktop
    expect -rw-r--r-- usr/share/applications/tumbra-settings.desktop
    expect -rw-r--r-- usr/share/icons/hicolor/scalable/apps/tumbra.svg
    expect -rw-r--r-- usr/share/man/man6/tumbra.6.gz
    expect -rw-r--r-- usr/share/man/man1/tumbra-setup-settings.1.gz
    expect -rw-r--r-- usr/share/man/man1/tumbra-xscreensaver-add.1.gz
    expect -rw-r--r-- usr/share/man/man1/tumbra-idle.1.gz
    expect -rw-r--r-- usr/share/doc/tumbra/copyright
    grep -qx './usr/bin/tumbra -> ../libexec/xscreensaver/tumbra' <<<"$listing" ||
        fail "usr/bin/tumbra is not a link to the saver"
    # Nothing of the build or the tests.
    grep -E 'tumbra_(unit|gl|raster|platform|app|form)|bench|gtest|\.a$|\.h$|include/' <<<"$listing" &&
        fail "the package holds build or test files"
    [ "$(grep -c -v '/$' <<<"$listing")" -eq 19 ] ||
        fail "the package holds $(grep -c -v '/$' <<<"$listing") files, expected 19: $listing"

    # The files as the hosts read them.
    make_work deb
    unpacked=$WORK
    dpkg-deb -x "$deb" "$unpacked"
    for entry in screensavers/tumbra.desktop tumbra-settings.desktop; do
        f=$unpacked/usr/share/applications/$entry
        desktop-file-validate "$f" || fail "$entry is not valid"
        grep -qx 'Icon=tumbra' "$f" || fail "$entry names no icon"
        grep -q '^Exec=/usr/libexec/xscreensaver/tumbra ' "$f" || fail "$entry: $(grep ^Exec "$f")"
    done
    # The autostart entry a user copies to ~/.config/autostart.
    desktop-file-validate "$unpacked/usr/share/tumbra/tumbra-idle.desktop" ||
        fail "tumbra-idle.desktop is not valid"
    grep -qx 'Exec=tumbra-idle' "$unpacked/usr/share/tumbra/tumbra-idle.desktop" ||
        fail "tumbra-idle.desktop does not start tumbra-idle"
    xml=$unpacked/usr/share/xscreensaver/config/tumbra.xml
    xmllint --noout "$xml" || fail "tumbra.xml is not well-formed"
    description=$(xmllint --xpath 'string(/screensaver/_description)' "$xml")
    grep -q '"Tumbra Settings"' <<<"$description" || fail "the description does not point to Tumbra Settings"
    grep -q '"tumbra --setup"' <<<"$description" || fail "the description names no command"
    grep -Eq '^Written by .+; [0-9]{4}\.$' <<<"$description" || fail "the description has no credit line"
    xmllint --noout "$unpacked/usr/share/icons/hicolor/scalable/apps/tumbra.svg" || fail "the icon is not well-formed"
    for page in man6/tumbra.6 man1/tumbra-setup-settings.1 man1/tumbra-xscreensaver-add.1 \
        man1/tumbra-idle.1; do
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$unpacked/usr/share/man/$page.gz" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "$page: $warnings"
    done

    # lintian: no error (warnings are shown).
    changes=$(first_match "$package_dir"/tumbra_*.changes)
    report=$(lintian --allow-root --display-level '>=warning' "${changes:-$deb}" 2>&1)
    echo "lintian: ${report:-nothing to report}"
    grep -q '^E: ' <<<"$report" && fail "lintian reports errors"
    finish
    ;;

install)
    if installed; then
        if [ -e "$marker" ]; then
            echo "Removing the package a failed run of this test left installed"
            "${SUDO[@]}" apt-get purge -y -qq tumbra >/dev/null || fail "cannot remove the old package"
        else
            echo "SKIP: tumbra is installed on this machine by its owner; the test leaves it alone"
            exit 77
        fi
    fi
    "${SUDO[@]}" mkdir -p -m 755 "$state"
    "${SUDO[@]}" touch "$marker"
    export DEBIAN_FRONTEND=noninteractive
    make_work apt
    "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "$(realpath "$deb")" >"$WORK/apt.log" 2>&1 ||
        { cat "$WORK/apt.log" >&2; fail "apt-get install failed"; finish; }
    installed || fail "the package is not installed"
    dpkg -L tumbra | "${SUDO[@]}" tee "$file_list" >/dev/null
    # Where the hosts and the user look.
    [ -x /usr/libexec/xscreensaver/tumbra ] || fail "the saver is not where the hosts look"
    [ "$(command -v tumbra)" = /usr/bin/tumbra ] || fail "tumbra is not on PATH"
    [ "$(command -v tumbra-xscreensaver-add)" = /usr/bin/tumbra-xscreensaver-add ] ||
        fail "tumbra-xscreensaver-add is not on PATH"
    [ "$(man -w tumbra 2>/dev/null)" = /usr/share/man/man6/tumbra.6.gz ] ||
        fail "man tumbra (XScreenSaver's Documentation button) finds: $(man -w tumbra 2>&1)"
    tumbra --help | grep -q -- '--setup' || fail "tumbra --help does not run"
    finish
    ;;

remove)
    installed || { echo "SKIP: the package is not installed"; exit 77; }
    [ -e "$marker" ] || { echo "SKIP: tumbra was installed by the machine's owner; left alone"; exit 77; }
    export DEBIAN_FRONTEND=noninteractive
    make_work apt
    "${SUDO[@]}" apt-get purge -y -qq tumbra >"$WORK/apt.log" 2>&1 ||
        { cat "$WORK/apt.log" >&2; fail "apt-get purge failed"; }
    installed && fail "the package is still installed"
    left=""
    while read -r path; do
        [ -d "$path" ] && [ ! -L "$path" ] && continue # shared folders stay
        if [ -e "$path" ] || [ -L "$path" ]; then left="$left $path"; fi
    done <"$file_list"
    if [ -e /usr/libexec/tumbra ]; then left="$left /usr/libexec/tumbra"; fi
    [ -z "$left" ] || fail "files left after removing the package:$left"
    "${SUDO[@]}" rm -rf "$state"
    finish
    ;;
*)
    echo "usage: $0 contents|install|remove PACKAGE_DIR" >&2
    exit 2
    ;;
esac
