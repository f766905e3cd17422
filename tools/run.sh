#!/usr/bin/env bash
# Installs what is needed, builds the client and runs it against a fresh data
# folder (kiv-data/ in the checkout, or $KIV_HOME), with the test back office
# as its server. --keep reuses the folder; every other argument goes to the
# client (--scale 1.5, --headless, --screenshot FILE, --open-url URL).
#
# Where a display is (DISPLAY or WAYLAND_DISPLAY), the client opens its
# window on the splash and the login form; closing the window ends the run.
# Where none is, it runs headless and writes the first screen that settles
# as kiv-data/first-screen.png.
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

# The test back office is the default server (sys_parameter.xml points at
# 127.0.0.1:18080); it stops with this script.
BO_PID=""
if ! (exec 3<>/dev/tcp/127.0.0.1/18080) 2>/dev/null; then
  python3 tools/backoffice/server.py --port 18080 --idle-timeout 3600 --quiet \
    --state-dir "$DATA/backoffice" &
  BO_PID=$!
  trap '[ -n "$BO_PID" ] && kill "$BO_PID" 2>/dev/null' EXIT
  for _ in $(seq 50); do (exec 3<>/dev/tcp/127.0.0.1/18080) 2>/dev/null && break; sleep 0.1; done
  echo "test back office: http://127.0.0.1:18080/kiv/services/KivService (log in $DATA/backoffice)"
fi
./build/dev/client/kivclient --data "$DATA" "${ARGS[@]+"${ARGS[@]}"}"
