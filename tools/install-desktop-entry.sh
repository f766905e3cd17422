#!/usr/bin/env bash
# Registers the client's desktop entry for the current user, so that the
# desktop opens "kivClientApp:" URLs with it (x-scheme-handler). The entry
# runs the kivclient of this build (build/dev/client/kivclient) unless
# KIVCLIENT names another program.
set -euo pipefail
cd "$(dirname "$0")/.."
PROGRAM="${KIVCLIENT:-$PWD/build/dev/client/kivclient}"
APPS="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$APPS"
sed "s|^Exec=kivclient |Exec=\"$PROGRAM\" |" tools/kivclient.desktop > "$APPS/kivclient.desktop"
if command -v update-desktop-database >/dev/null; then update-desktop-database "$APPS" || true; fi
if command -v xdg-mime >/dev/null; then xdg-mime default kivclient.desktop x-scheme-handler/kivClientApp; fi
echo "registered $APPS/kivclient.desktop for kivClientApp: URLs"
