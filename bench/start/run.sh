#!/usr/bin/env bash
# Builds an optimised vx16t-cli, vx16t-sim and the start benchmark into a tree of its own,
# build/bench-start, then runs it. Arguments go to the benchmark (--runs N, --turnaround MS).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/deps.sh
vx16t_install_packages "${vx16t_build_packages[@]}" "${vx16t_test_packages[@]}"
cmake -S . -B build/bench-start -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX16T_TESTS=OFF -DVX16T_BENCH=ON >/dev/null
cmake --build build/bench-start -j3 --target bench_start vx16t-cli vx16t-sim
exec build/bench-start/bench/start/bench_start "$@"
