#!/usr/bin/env bash
# Installs what is needed, builds the client and runs it against a fresh data
# folder (kiv-data/ in the checkout, or $KIV_HOME). --keep reuses the folder.
set -euo pipefail
cd "$(dirname "$0")/.."
KEEP=0
ARGS=()
for a in "$@"; do
  if [ "$a" = "--keep" ]; then KEEP=1; else ARGS+=("$a"); fi
done
bash tools/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --parallel "$(nproc)" --target kivclient
DATA="${KIV_HOME:-$PWD/kiv-data}"
if [ "$KEEP" -eq 0 ]; then rm -rf "$DATA"; fi
mkdir -p "$DATA"
exec ./build/dev/client/kivclient --data "$DATA" "${ARGS[@]+"${ARGS[@]}"}"
