#!/usr/bin/env bash
# Installs what is needed, then builds with each given preset (dev unless told)
# and runs every test of that build: `bash tools/test.sh asan asan-clang`.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -eq 0 ]; then
  set -- dev
fi
bash tools/install-deps.sh
for PRESET in "$@"; do
  cmake --preset "$PRESET"
  cmake --build --preset "$PRESET" --parallel "$(nproc)"
  ctest --preset "$PRESET"
done
