#!/usr/bin/env bash
# Builds an optimised vx16t-cli and the benchmark into build/bench, then runs it. Arguments go to
# the benchmark (--runs N, --turnaround MS).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/deps.sh
vx16t_install_packages "${vx16t_build_packages[@]}" "${vx16t_test_packages[@]}"
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX16T_TESTS=OFF -DVX16T_BENCH=ON >/dev/null
cmake --build build/bench --target bench_cli vx16t-cli
exec build/bench/bench/cli/bench_cli "$@"
