#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need; only missing ones.
set -euo pipefail

packages=(
  g++ cmake ninja-build make
  qt6-base-dev qt6-base-dev-tools libqt6printsupport6 qt6-qpa-plugins libgl-dev
  qt6-charts-dev libqt6opengl6-dev qt6-svg-dev libboost-math-dev
  fonts-wqy-zenhei
  xvfb xauth xdotool
  # the package and what the installed program uses: Qt's translations, the desktop's opener
  dpkg-dev qt6-translations-l10n xdg-utils
  # the install and package tests: validators and a clean Debian root
  desktop-file-utils appstream mmdebstrap
  datamash
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "Need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# Wait for a package manager that is busy (an unattended upgrade, another install) instead of failing.
lock=(-o DPkg::Lock::Timeout=600)
"${sudo[@]}" apt-get "${lock[@]}" update -q
"${sudo[@]}" apt-get "${lock[@]}" install -y -q --no-install-recommends "${missing[@]}"
