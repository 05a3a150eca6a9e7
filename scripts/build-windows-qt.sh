#!/usr/bin/env bash
# Builds Qt 6.4.2 for 64-bit Windows (mingw-w64) into PREFIX: qtbase from Debian's source package,
# whose version is the one of the build machine's Qt (its moc, rcc and uic serve the cross build),
# then Qt Serial Port and Qt Charts from the third-party sources beside the checkout.
#   scripts/build-windows-qt.sh PREFIX THIRD_PARTY_DIR
# This file is the recipe: scripts/build-windows.sh keeps one cached Qt per checksum of this file,
# the toolchain file and the third-party checksums, so any change here builds a new Qt.
# Jobs: VX16T_QT_JOBS (at most 6 by default, the machine is shared with other builds).
set -euo pipefail
prefix=$1
third_party=$2
here=$(cd "$(dirname "$0")/.." && pwd)
toolchain=$here/cmake/mingw-w64-x86_64.cmake
jobs=${VX16T_QT_JOBS:-$(($(nproc) < 6 ? $(nproc) : 6))}
work=$(mktemp -d "${TMPDIR:-/tmp}/vx16t-qt-src.XXXXXX")
trap 'rm -rf "$work"' EXIT

stage() {
  local name=$1
  shift
  local start=$SECONDS
  echo "== Qt for Windows: $name"
  "$@"
  echo "== Qt for Windows: $name took $((SECONDS - start)) s"
}

# The sources of the other two modules are checked before anything is built.
(cd "$third_party" && sha256sum --quiet -c SHA256SUMS)

fetch_qtbase() {
  # The version of the installed host tools, which the cross Qt's sources must match.
  local version
  version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
  (cd "$work" && apt-get source --download-only "qt6-base=$version" >/dev/null &&
    dpkg-source --no-check -x qt6-base_*.dsc qtbase >/dev/null)
}

# Release, shared, with Qt's own copies of the libraries a Windows system lacks. No D-Bus, ICU,
# OpenGL, Vulkan or SQL: the programs use none. No tablet events: Debian's repacked source drops
# the Wintab headers they need.
configure_qtbase() {
  mkdir "$work/build-qtbase"
  (cd "$work/build-qtbase" && "$work/qtbase/configure" -prefix "$prefix" \
    -xplatform win32-g++ -qt-host-path /usr -release -shared \
    -nomake examples -nomake tests \
    -no-dbus -no-icu -no-opengl -no-feature-vulkan -no-feature-sql -no-feature-tabletevent \
    -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre -qt-doubleconversion \
    -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >"$work/configure-qtbase.log" 2>&1) ||
    { tail -60 "$work/configure-qtbase.log" >&2; return 1; }
}

build_and_install() {
  local dir=$1
  cmake --build "$dir" --parallel "$jobs" >"$dir.log" 2>&1 || { tail -60 "$dir.log" >&2; return 1; }
  cmake --install "$dir" >>"$dir.log" 2>&1 || { tail -60 "$dir.log" >&2; return 1; }
}

# A module configured with the cross Qt's own qt-configure-module lands in the same prefix.
module() {
  local name=$1
  tar -xJf "$third_party/$name-everywhere-src-6.4.2.tar.xz" -C "$work"
  mkdir "$work/build-$name"
  (cd "$work/build-$name" &&
    "$prefix/bin/qt-configure-module" "$work/$name-everywhere-src-6.4.2" -- -G Ninja \
      >"$work/configure-$name.log" 2>&1) || { tail -60 "$work/configure-$name.log" >&2; return 1; }
  build_and_install "$work/build-$name"
}

stage "qtbase source" fetch_qtbase
stage "qtbase configure" configure_qtbase
stage "qtbase build" build_and_install "$work/build-qtbase"
stage "qtserialport" module qtserialport
stage "qtcharts" module qtcharts
