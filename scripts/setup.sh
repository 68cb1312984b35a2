#!/usr/bin/env bash
# Installs the Debian packages Vantrel needs: "run" for building and running the
# program, "test" for the whole test suite as well. As root it installs what is
# missing; as any other user it prints the one command that would, and stops.
set -euo pipefail

RUN_PACKAGES=(cmake ninja-build g++ qt6-base-dev qt6-svg-dev qt6-tools-dev qt6-l10n-tools libgl-dev libcups2-dev fonts-liberation fonts-dejavu-core)
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libpng-dev xvfb xauth xdotool openbox x11-utils
  imagemagick cups cups-client cups-bsd printer-driver-cups-pdf poppler-utils dpkg-dev file
  libqt6svg6 qt6-qpa-plugins desktop-file-utils appstream lintian man-db
  hp2xx librsvg2-bin dbus-daemon dbus-bin at-spi2-core python3-pyatspi)

mode=${1:-run}
packages=("${RUN_PACKAGES[@]}")
[ "$mode" = test ] && packages+=("${TEST_PACKAGES[@]}")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Vantrel needs these Debian packages. Install them with:" >&2
  echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
