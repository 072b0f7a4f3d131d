#!/usr/bin/env bash
# Cross-builds the Windows program and its installer:
# build/windows/tumbra-<version>-setup.exe (64-bit, per user, no administrator rights).
# Needs what scripts/install-deps.sh installs (MinGW-w64, NSIS).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset windows >/dev/null
cmake --build --preset windows --target tumbra_installer
ls -1 build/windows/tumbra-*-setup.exe
