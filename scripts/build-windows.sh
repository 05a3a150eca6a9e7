#!/usr/bin/env bash
# Builds the three programs for 64-bit Windows and packs them: a ZIP that runs where it is
# unpacked and an NSIS installer, both in build/windows/packages.
#   scripts/build-windows.sh
# Installs what it needs first. The cross Qt is built once per recipe (scripts/build-windows-qt.sh)
# into VX16T_QT_CACHE (/var/cache/vx16t by default) and reused from there; an interrupted Qt build
# leaves nothing behind in the cache. VX16T_QT_JOBS (at most 6) and VX16T_JOBS set the parallel
# jobs of the Qt build and of the programs' build. Each stage says what it cost.
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD
source scripts/deps.sh

stage() {
  local name=$1
  shift
  local start=$SECONDS
  echo "== $name"
  "$@"
  echo "== $name took $((SECONDS - start)) s"
}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# apt-get source needs deb-src entries. They are made from the system's own deb entries, with
# the same mirrors and suites, so that the sources come from where the packages come from.
vx16t_deb_src_entry() {
  if apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -qx Sources; then
    return 0
  fi
  local entries
  entries=$(apt-get indextargets --format '$(CODENAME) $(REPO_URI)' 'Created-By: Packages' \
    2>/dev/null | sort -u | awk '$1 ~ /^bookworm/ {
      printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\n", $2, $1
      print "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n" }')
  if [ -z "$entries" ]; then
    echo "No deb entry for bookworm among the system's sources: cannot add deb-src entries" >&2
    return 1
  fi
  echo "Adding deb-src entries beside the system's deb entries:"
  echo "$entries" | as_root tee /etc/apt/sources.list.d/vx16t-deb-src.sources
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update >/dev/null
}

stage "packages" vx16t_install_packages "${vx16t_build_packages[@]}" "${vx16t_windows_packages[@]}"

if ! third_party=$(vx16t_third_party_dir); then
  echo "The Qt Serial Port and Qt Charts sources are not in $third_party (VX16T_THIRD_PARTY)" >&2
  exit 1
fi

# One cached Qt per recipe: the Qt build script, the toolchain, the module sources and the
# version of the build machine's Qt, whose tools the cross Qt uses.
recipe=$( (cat scripts/build-windows-qt.sh cmake/mingw-w64-x86_64.cmake "$third_party/SHA256SUMS"
  dpkg-query -W -f='${Version}' qt6-base-dev) | sha256sum | cut -c1-16)
cache=${VX16T_QT_CACHE:-/var/cache/vx16t}
qt=$cache/qt-6.4.2-mingw-$recipe

# Two builds of one recipe at once (two checkouts, two CI jobs) share the one Qt: the first
# builds it holding the recipe's lock, the other waits for it and then finds it cached.
as_root mkdir -p "$cache"
[ -w "$cache" ] || as_root chown "$(id -u):$(id -g)" "$cache"
exec {qt_lock}>"$qt.lock"
if ! flock -n "$qt_lock"; then
  echo "== Qt for Windows: another build holds $qt.lock, waiting for it"
  flock "$qt_lock"
fi

partial=""
build_qt() {
  stage "deb-src entry" vx16t_deb_src_entry
  # Built under a temporary name beside its place, and moved there only when whole: a rename
  # within one directory, so the cache holds a complete Qt or none.
  partial=$(mktemp -d "$cache/.partial-$recipe.XXXXXX")
  trap 'rm -rf "$partial"' EXIT
  scripts/build-windows-qt.sh "$partial/qt" "$third_party"
  mv -T "$partial/qt" "$qt"
  rm -rf "$partial"
  trap - EXIT
}

if [ -d "$qt" ]; then
  echo "== Qt for Windows: $qt (cached)"
else
  stage "Qt for Windows, into $qt" build_qt
fi
# A finished Qt is only read: the lock is for making it.
exec {qt_lock}>&-

# The programs, against the cross Qt: its toolchain file chains ours, the build machine's Qt
# gives the tools that run during the build (moc, rcc, uic, lrelease). No tests or benchmarks:
# they run on Linux; the Windows programs are tried under Wine (scripts/check-windows.sh).
build=${VX16T_WINDOWS_BUILD:-$here/build/windows}
jobs=${VX16T_JOBS:-3}
configure_programs() {
  # A build directory keeps the toolchain it was first configured with (CMake reads it from
  # CMakeSystem.cmake, whatever the cache says later): one made against another Qt (another
  # recipe or cache) is started anew rather than built against that Qt.
  local toolchain=$qt/lib/cmake/Qt6/qt.toolchain.cmake
  if [ -f "$build/CMakeCache.txt" ] &&
    ! cat "$build"/CMakeFiles/*/CMakeSystem.cmake 2>/dev/null | grep -qF "\"$toolchain\""; then
    echo "$build was configured against another Qt: starting it anew"
    rm -rf "$build"
  fi
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX16T_WERROR=ON \
    -DVX16T_TESTS=OFF -DVX16T_BENCH=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >/dev/null
}
stage "configure the programs in $build" configure_programs
stage "build the programs" cmake --build "$build" --parallel "$jobs"

# The ZIP runs where it is unpacked; the installer puts the same files under Program Files
# with a Start-menu entry and an uninstaller. The programs are stripped once for each package,
# which stamps the time into them: the release's date (the newest changelog entry) makes the
# two packages hold the same programs, byte for byte.
package() {
  rm -rf "$build/packages"
  local released
  released=$(dpkg-parsechangelog -l packaging/changelog -S Timestamp)
  (cd "$build" && SOURCE_DATE_EPOCH=$released cpack -G "ZIP;NSIS" -B "$build/packages" \
    >"$build/cpack.log" 2>&1) ||
    { tail -40 "$build/cpack.log" >&2; return 1; }
  rm -rf "$build/packages/_CPack_Packages"
  ls -l "$build/packages"
}
stage "packages" package
