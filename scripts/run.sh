#!/usr/bin/env bash
# Installs what is missing, builds Tumbra and runs the clock full screen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
# The program and its settings file only: the tests and benchmarks are built by scripts/test.sh.
cmake --build --preset default --target tumbra tumbra_default_settings
exec ./build/default/Tumbra.scr /s
