#!/usr/bin/env bash
# Builds an optimised vx16t-cli into build/bench-cli (shared with bench/cli) and measures its
# watch through mbtcp:// against the pymodbus client on a pymodbus TCP server. Arguments go to
# the benchmark (--polls N, --rounds N).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/deps.sh
vx16t_install_packages "${vx16t_build_packages[@]}" "${vx16t_test_packages[@]}"
cmake -S . -B build/bench-cli -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX16T_TESTS=OFF -DVX16T_BENCH=ON >/dev/null
cmake --build build/bench-cli -j3 --target vx16t-cli
exec /usr/bin/python3 bench/mbtcp/bench_mbtcp.py --cli build/bench-cli/src/cli/vx16t-cli "$@"
