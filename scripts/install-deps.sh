#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the build, the tests and the program need; only missing ones.
set -euo pipefail

packages=(
  g++ cmake ninja-build make
  qt6-base-dev qt6-base-dev-tools libqt6printsupport6 qt6-qpa-plugins libgl-dev
  qt6-svg-dev libboost-math-dev libmuparser-dev libeigen3-dev
  fonts-wqy-zenhei
  # the tests: a family with real bold and italic faces, a comma-decimal locale
  fonts-dejavu-core fonts-dejavu-extra locales
  xvfb xauth xdotool
  # the package and what the installed program uses: Qt's translations, the desktop's opener
  dpkg-dev file qt6-translations-l10n xdg-utils
  # the install and package tests: validators and a clean Debian root
  desktop-file-utils appstream mmdebstrap shared-mime-info libxml2-utils
  # the benchmark's peers
  datamash python3-numpy python3-scipy
  # the scripts that compute the tests' reference figures (tests/*/*.py)
  python3-mpmath
  # the reports' exports and the graph-paper PDF read back by a reader of their own: PDF as text,
  # its page size and where its words stand
  poppler-utils
  # the LaTeX reports compiled in the tests: pdflatex and xelatex, ctex with its Fandol fonts for
  # Chinese, Latin Modern for pdflatex's T1 text (about 180 MB to fetch, 610 MB installed)
  texlive-xetex texlive-latex-recommended texlive-lang-chinese lmodern
  # the benchmarks timed from outside: input through XTEST, pixels by XDamage, a window manager,
  # and a peer calculator on Qt whose start-up ours is held against
  libx11-dev libxdamage-dev libxtst-dev openbox speedcrunch
  # the fuzz targets (tests/fuzz): clang and its libFuzzer and sanitizer runtimes
  clang-14 libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# The tests run once more under this locale, where the decimal separator is a comma.
locale=de_DE.UTF-8
locale_missing() { ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; }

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
  source "$(dirname "$0")/apt.sh"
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
