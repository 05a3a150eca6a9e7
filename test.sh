#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer, warnings as
# errors, and runs the test suite. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
vx16t_install_packages "${vx16t_build_packages[@]}" "${vx16t_test_packages[@]}"

# The layout and the layers first: they take a second and say exactly which lines to change.
scripts/check-format.sh
scripts/check-layers.sh

# A build of its own for each compiler (CXX=clang++ ./test.sh builds with Clang), so that the
# two never share a cache.
build=build/test
case "${CXX:-}" in *clang*) build=build/test-clang ;; esac
jobs=${VX16T_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVX16T_SANITIZE=ON -DVX16T_WERROR=ON
cmake --build "$build" -j "$jobs"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Quoted so that a checkout path with spaces or colons stays one option.
export LSAN_OPTIONS="suppressions='$PWD/tests/lsan.supp':print_suppressions=0"
cd "$build"
ctest --output-on-failure -j "$jobs" "$@"
