#!/usr/bin/env bash
# Builds an optimised tool and the line benchmark into a tree of its own, build/bench-trend, then
# runs it off screen. Arguments go to the benchmark (--polls N, --grab PNG).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/deps.sh
vx16t_install_packages "${vx16t_build_packages[@]}" "${vx16t_test_packages[@]}"
cmake -S . -B build/bench-trend -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX16T_TESTS=OFF -DVX16T_BENCH=ON >/dev/null
cmake --build build/bench-trend --target bench_line vx16t-cli
QT_QPA_PLATFORM=offscreen exec build/bench-trend/bench/trend/bench_line "$@"
