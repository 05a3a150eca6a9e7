#!/usr/bin/env bash
# Installs the Debian packages that building, testing or running the project needs.
# Sourced by run.sh and test.sh; quick when everything is already there.

vx16t_build_packages=(
  g++ cmake ninja-build git pkg-config
  qt6-base-dev qt6-serialport-dev libgl-dev
  # Qt Charts' CMake package wants Qt OpenGL's, which its Debian package does not pull in.
  qt6-charts-dev libqt6opengl6-dev
  fonts-arphic-uming fonts-wqy-microhei
  # Qt's own Chinese (qtbase_zh_CN.qm) for the standard dialogs, which the tests check.
  qt6-translations-l10n
  help2man
  # lupdate and lrelease make the English translation; their CMake package is in qt6-tools-dev.
  qt6-l10n-tools qt6-tools-dev
  # vx16t-serve publishes to the plant's MQTT broker (libmosquitto) and serves Prometheus'
  # /metrics (prometheus-cpp's pull library).
  libmosquitto-dev prometheus-cpp-dev
)
# mbpoll is a Modbus client we did not write: the tests and benchmarks check the simulated
# module against it. clang and its runtime build the fuzz targets.
vx16t_test_packages=(mbpoll clang libclang-rt-14-dev)
# Building the Debian packages (cpack) works out their dependencies with dpkg-shlibdeps and file;
# the packages are checked with lintian, desktop-file-validate and appstreamcli.
vx16t_test_packages+=(dpkg-dev file lintian desktop-file-utils appstream)
# pdftotext reads back the text of a report's PDF; pdftoppm renders its pages to look at them.
vx16t_test_packages+=(poppler-utils)
# socat is the generic TCP-to-serial relay a technician sets up by hand: the tests put the
# simulated module behind it.
vx16t_test_packages+=(socat)
# The sources are checked against the project's .clang-format.
vx16t_test_packages+=(clang-format)
# pymodbus is a Modbus RTU server we did not write: the tests put the module's registers behind
# it on a socat pair, as a technician tests against a slave simulator (its serial server runs on
# pyserial-asyncio, which Debian only recommends).
vx16t_test_packages+=(python3-pymodbus python3-serial python3-serial-asyncio)
# vx16t-serve's tests run a real broker and read it back (mosquitto, mosquitto_sub), read
# /metrics with curl and check its text with promtool (in Debian's prometheus package).
vx16t_test_packages+=(mosquitto mosquitto-clients curl prometheus)
# A window needs a display; on a machine without one, run.sh uses a virtual one.
vx16t_run_packages=(xvfb xauth)
# The standard dialogs in Chinese, as the installed package has them.
vx16t_run_packages+=(qt6-translations-l10n)
# The Windows build: the mingw-w64 cross compiler (its posix thread model, which std::thread
# needs), the tools that unpack Debian's qtbase source, NSIS and zip for the two packages, and
# rsvg-convert with ImageMagick to make the programs' Windows icon from packaging/vx16t.svg.
vx16t_windows_packages=(g++-mingw-w64-x86-64-posix dpkg-dev xz-utils nsis zip librsvg2-bin imagemagick)
# Its check runs the Windows programs under Wine on a virtual display, types into the window
# with xdotool, copies what it shows with xclip and grabs it with ImageMagick's import; the
# Chinese window needs a CJK font.
vx16t_windows_packages+=(wine wine64 xvfb xauth xdotool xclip socat fonts-wqy-microhei)
# 7-Zip lists what the NSIS installer holds.
vx16t_windows_packages+=(p7zip-full)

# Where the Windows build finds the Qt Serial Port and Qt Charts release archives, which Debian's
# archive does not have for mingw-w64: VX16T_THIRD_PARTY, or ../shared/third-party beside the
# checkout. Prints the folder; fails when it holds no SHA256SUMS.
vx16t_third_party_dir() {
  local dir=${VX16T_THIRD_PARTY:-$PWD/../shared/third-party}
  echo "$dir"
  [ -f "$dir/SHA256SUMS" ]
}

vx16t_install_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || { echo "Need root or sudo to install: ${missing[*]}" >&2; return 1; }
    sudo="sudo"
  fi
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update
  # Right after a fresh install the system's own upgrades may hold dpkg for a few minutes; wait
  # for them instead of failing.
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 \
    install -y --no-install-recommends "${missing[@]}"
}
