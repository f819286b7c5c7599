#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the Windows cross-build, its tests under Wine and the installer need;
# only missing ones. The Linux build's own step (install-deps.sh) runs first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

packages=(
  # MinGW-w64 with posix threads, as the Qt for Windows was built with
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  # moc, rcc and uic of the Windows Qt are the host's own
  qt6-base-dev-tools
  # the tests and the installed program run under Wine
  wine wine64
  # the installer and the portable folder
  nsis zip
  # Boost's header-only libraries and Qt's translations are copied into the Windows tree
  libboost-math-dev qt6-translations-l10n
  xvfb xauth xdotool
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# The installer's test installs once more under this locale, in which the installer speaks
# Chinese (and Wine can name files in Chinese).
locale=zh_CN.UTF-8
locale_missing() { ! locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8'; }

if [ ${#missing[@]} -eq 0 ] && ! locale_missing; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "Need root or sudo to install: ${missing[*]} ${locale}" >&2
  exit 1
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Each waits for a package manager that is busy (an unattended upgrade, another install).
  source scripts/apt.sh
  apt_get update -q
  apt_get install -y -q --no-install-recommends "${missing[@]}"
  # The downloaded archives are not needed once installed; their space is the build's.
  apt_get clean
fi

if locale_missing; then
  echo "Generating the locale $locale"
  # Listed in locale.gen, so a later locale-gen of the system keeps it.
  if ! grep -qx "$locale UTF-8" /etc/locale.gen 2>/dev/null; then
    echo "$locale UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${sudo[@]}" locale-gen
fi
