#!/usr/bin/env bash
# Installs what is missing, builds Tumbra and runs the clock full screen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default
exec ./build/default/Tumbra.scr /s
