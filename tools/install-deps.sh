#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the client need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  # toolchain
  g++ cmake ninja-build pkg-config python3 git
  # the second compiler of CI's sanitizer builds, with its sanitizer runtime
  clang libclang-rt-dev
  # the client's libraries
  libsqlite3-dev libxml2-dev zlib1g-dev libcurl4-openssl-dev libssl-dev uuid-dev
  # the credential store (libsecret), and its tests' private Secret Service:
  # dbus-run-session (dbus-daemon), dbus-send (dbus-bin) and the keyring daemon
  libsecret-1-dev dbus dbus-daemon dbus-bin gnome-keyring
  # drawing, images, fonts and the window (platform/graphics, platform/present)
  libcairo2-dev libpango1.0-dev libjpeg-dev libpng-dev libsdl2-dev
  fonts-noto-cjk fonts-liberation2 fonts-dejavu-core
  # media (platform/media): audio files (libsndfile), location (GeoClue2 over
  # GDBus), and the web view's HTML layout (litehtml)
  libsndfile1-dev libglib2.0-dev libgeoclue-2-dev liblitehtml-dev
  # tests and benchmarks (the window's smoke test runs under Xvfb)
  libgtest-dev libgmock-dev googletest libbenchmark-dev xvfb xauth
  # the Debian package (cpack -G DEB: dpkg-shlibdeps, and file to find the programs)
  dpkg-dev file
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
