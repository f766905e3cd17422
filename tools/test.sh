#!/usr/bin/env bash
# Installs what is needed, builds with the given preset (dev unless told) and
# runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
PRESET="${1:-dev}"
bash tools/install-deps.sh
cmake --preset "$PRESET"
cmake --build --preset "$PRESET" --parallel "$(nproc)"
ctest --preset "$PRESET"
