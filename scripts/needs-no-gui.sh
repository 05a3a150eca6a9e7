#!/usr/bin/env bash
# Fails when a program needs Qt Gui at start, itself or through any library the loader maps for
# it (the NEEDED entries of every library in its closure): vx16t-cli loads the PDF writer, the
# only part of it that needs Qt Gui, as a module when a command writes a PDF.
# Usage: needs-no-gui.sh PROGRAM...
set -euo pipefail
status=0
for program in "$@"; do
  [ -x "$program" ] || { echo "no program $program"; exit 1; }
  # The program and every library the loader finds for it, whoever names it.
  closure=("$program")
  while read -r path; do
    closure+=("$path")
  done < <(ldd "$program" | awk '$2 == "=>" && $3 ~ /^\// { print $3 }')
  for file in "${closure[@]}"; do
    if readelf -dW "$file" | grep -qE '\(NEEDED\).*\[libQt[0-9]*Gui'; then
      echo "$program: $file needs Qt Gui"
      status=1
    fi
  done
  if [ "$status" -eq 0 ]; then
    echo "$program: ${#closure[@]} files at start, none needs Qt Gui"
  fi
done
exit "$status"
