#!/usr/bin/env bash
# Builds an optimised vx16t-cli and the benchmark into a tree of its own, build/bench-cli
# (build/bench is another benchmark's), then runs it. Arguments go to the benchmark (--runs N,
# --turnaround MS); "stations" first runs the round of watch --stations instead (--rounds N,
# --turnaround MS).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/deps.sh
vx16t_install_packages "${vx16t_build_packages[@]}" "${vx16t_test_packages[@]}"
cmake -S . -B build/bench-cli -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX16T_TESTS=OFF -DVX16T_BENCH=ON >/dev/null
cmake --build build/bench-cli -j3 --target bench_cli bench_stations vx16t-cli
if [[ "${1:-}" == stations ]]; then
  shift
  exec build/bench-cli/bench/cli/bench_stations "$@"
fi
exec build/bench-cli/bench/cli/bench_cli "$@"
