#!/usr/bin/env bash
# Builds an optimised vx16t-serve, vx16t-sim and the benchmark into a tree of their own,
# build/bench-serve, then runs it (about a minute: three runs of 12 s, the simulated lines and a
# Mosquitto started and stopped around each). Arguments go to the benchmark (--runs N: every
# count N times, with the spread of the figures).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/deps.sh
vx16t_install_packages "${vx16t_build_packages[@]}" "${vx16t_test_packages[@]}"
cmake -S . -B build/bench-serve -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX16T_TESTS=OFF -DVX16T_BENCH=ON >/dev/null
cmake --build build/bench-serve -j3 --target bench_serve vx16t-serve vx16t-sim
exec build/bench-serve/bench/serve/bench_serve "$@"
