#!/usr/bin/env bash
# Builds an optimised vx16t-cli and the benchmark into a tree of its own, build/bench-cli
# (build/bench is another benchmark's), then runs it. Arguments go to the benchmark (--runs N,
# --turnaround MS).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/deps.sh
vx16t_install_packages "${vx16t_build_packages[@]}" "${vx16t_test_packages[@]}"
cmake -S . -B build/bench-cli -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX16T_TESTS=OFF -DVX16T_BENCH=ON >/dev/null
cmake --build build/bench-cli --target bench_cli vx16t-cli
exec build/bench-cli/bench/cli/bench_cli "$@"
