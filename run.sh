#!/usr/bin/env bash
# Builds a release build and starts the tool. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
vx16t_install_packages "${vx16t_build_packages[@]}"

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX16T_TESTS=OFF -DVX16T_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

if [ ! -x "$build/src/ui/vx16t" ]; then
  echo "vx16t: the desktop window is not built yet; so far this project holds the protocol core"
  echo "(frames, CRC-16, the request catalogue and the reply decoder), tested by ./test.sh."
  exit 0
fi
exec "$build/src/ui/vx16t" "$@"
