#!/usr/bin/env bash
# Fails when a C++ source or header that git tracks differs from what clang-format makes of it
# with the project's .clang-format. Files in scripts/format-exempt.txt keep their hand layout
# (each line there says why).
# Usage: check-format.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
formatter=$(command -v clang-format-14 || command -v clang-format) ||
  { echo "check-format: clang-format is missing"; exit 1; }
exempt=$(grep -v '^#' scripts/format-exempt.txt | awk 'NF { print $1 }')
# The files git tracks; outside a git checkout (an unpacked source archive) every source here.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  list() { git ls-files -- '*.cpp' '*.h'; }
else
  list() { find src tests bench \( -name '*.cpp' -o -name '*.h' \) -type f | sort; }
fi
mapfile -t files < <(list | grep -vxFf <(printf '%s\n' $exempt ''))
"$formatter" --dry-run -Werror "${files[@]}"
