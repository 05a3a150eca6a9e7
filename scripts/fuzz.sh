#!/usr/bin/env bash
# Fuzzes the frame text reader and the reply decoder with libFuzzer under ASan and UBSan.
# Usage: scripts/fuzz.sh [seconds]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
vx16t_install_packages "${vx16t_build_packages[@]}" clang libclang-rt-14-dev
seconds=${1:-60}
build=build/fuzz
CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVX16T_FUZZ=ON -DVX16T_SANITIZE=ON -DVX16T_TESTS=ON -DVX16T_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_protocol
mkdir -p "$build/corpus"
"$build/tests/fuzz/fuzz_protocol" -max_total_time="$seconds" -print_final_stats=1 "$build/corpus"
