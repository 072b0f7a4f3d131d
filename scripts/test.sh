#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs every test: the unit and raster
# tests, and, on a private Xvfb, the window, GL and end-to-end tests; then the same under
# AddressSanitizer and UndefinedBehaviorSanitizer, and a bounded run of the fuzzer. The program
# built as Debian builds it (its flags, warnings not errors) runs the tests that need no display.
# The Windows program, cross-built, runs its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

echo "== format"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "== shellcheck"
git ls-files '*.sh' .ci/run | xargs shellcheck

echo "== build"
cmake --preset default >/dev/null
cmake --build --preset default
cmake --preset asan >/dev/null
cmake --build --preset asan
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
cmake --preset distro >/dev/null
cmake --build --preset distro
cmake --preset windows >/dev/null
cmake --build --preset windows

# The Debian package, for the package tests (they install it, run it in the screen-saver hosts
# and remove it again).
echo "== package"
bash scripts/package.sh

# Leaks inside the system's GL, font and toolkit libraries are theirs, not ours.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
# intercept_tls_get_addr=0: the leak check's thread scan otherwise reads a stale dynamic-TLS range
# of a GL or Qt module at exit (address 0x1080) and crashes its tracer ("Tracer caught signal
# 11"); not scanning those blocks can only add leak reports, never hide one.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

echo "== tests"
bash scripts/xvfb.sh ctest --preset default
echo "== tests under ASan and UBSan"
bash scripts/xvfb.sh ctest --preset asan
echo "== fuzzer"
ctest --preset fuzz
echo "== tests of the distribution build"
ctest --preset distro
echo "== tests of the Windows program under Wine"
bash scripts/test-windows.sh
