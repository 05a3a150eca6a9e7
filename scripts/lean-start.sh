#!/usr/bin/env bash
# Fails when a program needs Qt Gui or Qt Network at start, itself or through any library the
# loader maps for it (the NEEDED entries of every library in its closure): vx16t-cli loads the PDF
# writer and the network lines, the only parts of it that need them, as modules when a command
# writes a PDF or opens a network line.
# Usage: lean-start.sh PROGRAM...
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
    while read -r library; do
      echo "$program: $file needs $library"
      status=1
    done < <(readelf -dW "$file" | grep -oE '\(NEEDED\).*\[libQt[0-9]*(Gui|Network)[^]]*' | sed 's/.*\[//')
  done
  if [ "$status" -eq 0 ]; then
    echo "$program: ${#closure[@]} files at start, none needs Qt Gui or Qt Network"
  fi
done
exit "$status"
