#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Prepares and configures the Windows cross-build in BUILD-DIR: the Qt for MinGW-w64 unpacked there,
# muparser built for Windows as a static library, a copy of the Boost headers in a folder of its own
# (never /usr/include, whose glibc headers a MinGW build must not see), then CMake through the Qt
# tree's qt-cmake.
# usage: configure-windows.sh BUILD-DIR WINDOWS-FILES-DIR [CMAKE-ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "$1")
shared=$(realpath "$2")
shift 2

qt_tar=$shared/qt6.4.2-mingw-w64-x86_64.tar.xz
muparser_tar=$shared/muparser-2.3.3.tar.xz
qt=$build/qt6.4.2-mingw-w64-x86_64
deps=$build/deps
mkdir -p "$build"

if [ ! -x "$qt/bin/qt-cmake" ] || [ "$qt_tar" -nt "$qt/bin/qt-cmake" ]; then
  echo "Unpacking $(basename "$qt_tar")"
  rm -rf "$qt"
  tar -C "$build" -xf "$qt_tar"
  touch "$qt/bin/qt-cmake"
fi

if [ ! -f "$deps/lib/libmuparser.a" ]; then
  echo "Building muparser for Windows"
  rm -rf "$build/src/muparser-2.3.3" "$build/muparser-build"
  mkdir -p "$build/src"
  tar -C "$build/src" -xf "$muparser_tar"
  "$qt/bin/qt-cmake" -G Ninja -S "$build/src/muparser-2.3.3" -B "$build/muparser-build" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DENABLE_OPENMP=OFF -DENABLE_SAMPLES=OFF \
    -DCMAKE_INSTALL_PREFIX="$deps" >/dev/null
  cmake --build "$build/muparser-build" >/dev/null
  cmake --install "$build/muparser-build" >/dev/null
fi

if [ ! -d "$deps/boost/boost/math" ]; then
  echo "Copying the Boost headers"
  rm -rf "$deps/boost"
  mkdir -p "$deps/boost"
  cp -a /usr/include/boost "$deps/boost/"
fi

# Eigen is header-only: its headers as they are.
if [ ! -f "$deps/eigen3/Eigen/Dense" ]; then
  echo "Copying the Eigen headers"
  rm -rf "$deps/eigen3"
  mkdir -p "$deps/eigen3"
  cp -a /usr/include/eigen3/Eigen /usr/include/eigen3/unsupported "$deps/eigen3/"
fi

# Qt's translations where the Windows Qt looks for them (its prefix), for the tests; the installer
# ships them beside the program.
mkdir -p "$qt/translations"
cp -u /usr/share/qt6/translations/qtbase_*.qm "$qt/translations/"

# The offscreen platform of the Windows Qt draws with FreeType from the fonts folder of its prefix:
# the host's fonts there give the window tests under Wine the fonts they have on Linux.
mkdir -p "$qt/lib/fonts"
find /usr/share/fonts -type f \( -name '*.ttf' -o -name '*.ttc' -o -name '*.otf' \) \
  -exec ln -sf {} "$qt/lib/fonts/" \;

"$qt/bin/qt-cmake" -G Ninja -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$deps" -Dmuparser_DIR="$deps/lib/cmake/muparser" \
  -DBoost_INCLUDE_DIR="$deps/boost" -DBoost_NO_BOOST_CMAKE=ON \
  -DEIGEN3_INCLUDE_DIR="$deps/eigen3" -DCMAKE_DISABLE_FIND_PACKAGE_Eigen3=ON \
  -DCMAKE_CXX_FLAGS="-isystem $deps/boost" \
  -DCMAKE_INSTALL_BINDIR=. -DCMAKE_INSTALL_DATADIR=. --no-warn-unused-cli "$@" >/dev/null
