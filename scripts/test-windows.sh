#!/usr/bin/env bash
# Runs the tests of the Windows build (preset windows) under Wine on a private Xvfb, in a Wine
# prefix of the build's own, and leaves no Wine process behind.
# Usage: scripts/test-windows.sh [CTEST ARG...]   e.g. -L unit, -R Saver
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != "--on-display" ]; then
  exec bash scripts/xvfb.sh bash "$0" --on-display "$@"
fi
shift

build=build/windows
export WINEPREFIX="$PWD/$build/wine-prefix"
export WINEARCH=win64
# No Mono and no Gecko: nothing here needs them, and asking for them would wait for a click.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG="${WINEDEBUG:--all}"

# One server for the whole run: a cold Wine call takes seconds, a warm one a tenth of one.
mkdir -p "$WINEPREFIX"
wineserver -p
cleanup() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
trap cleanup EXIT

# Wine's background processes start with the first call and keep its output open: that call's
# output goes nowhere, or ctest would wait for it forever.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Making the Wine prefix $WINEPREFIX"
  wineboot -i >/dev/null 2>&1
fi
# Without a window manager Wine's managed windows make every close wait about 2 s for one.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1

ctest --preset windows "$@"
