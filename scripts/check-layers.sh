#!/usr/bin/env bash
# Fails when an include in src/ points up the layers, or when files of one folder include each
# other in a loop. Includes name their folder ("serial/line.h"), so a folder is a layer and an
# include a line of text.
#
# The layers, the lowest first: a folder may include only folders on a line above its own (and
# itself). The order is that of the libraries' links in src/*/CMakeLists.txt, which are held
# against it too, so this table cannot drift from the build.
# Usage: check-layers.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

layers=(
  "protocol"
  "lang linelog programmodule"
  "serial sim"
  "autodetect record"
  "report profile serve"
  "trend cli"
  "ui"
)

declare -A rank
for i in "${!layers[@]}"; do
  for folder in ${layers[i]}; do rank[$folder]=$i; done
done

faults=0
fault() { echo "check-layers: $*"; faults=$((faults + 1)); }

# Every folder of src/ has its layer.
for dir in src/*/; do
  folder=$(basename "$dir")
  [[ -n ${rank[$folder]+x} ]] || fault "src/$folder is on no layer: add it to the table in $0"
done

# Each include from one folder into another points down.
while IFS=: read -r file line target; do
  from=${file#src/}
  from=${from%%/*}
  to=${target%%/*}
  [[ $to == "$target" || $to == "$from" ]] && continue # a bare name or the folder itself
  [[ -n ${rank[$from]+x} && -n ${rank[$to]+x} ]] || continue # told above
  ((rank[$to] < rank[$from])) ||
    fault "$file:$line includes \"$target\": $to is not below $from"
done < <(grep -rnoE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' src |
  sed -E 's/:[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)"$/:\1/')

# Each library links only libraries below it. A target is named by the folder that makes it.
declare -A folder_of
while IFS=: read -r file target; do
  folder=${file#src/}
  folder_of[$target]=${folder%%/*}
done < <(grep -oE '^[[:space:]]*(qt_)?add_(library|executable)\([[:alnum:]_-]+' src/*/CMakeLists.txt |
  sed -E 's/:[[:space:]]*(qt_)?add_(library|executable)\(/:/')
for list in src/*/CMakeLists.txt; do
  # target_link_libraries(...) may run over several lines: one call a line here.
  tr '\n' ' ' <"$list" | grep -oE 'target_link_libraries\([^)]*\)' | while read -r call; do
    call=${call#target_link_libraries(}
    call=${call%)}
    read -r target links <<<"$call"
    from=${folder_of[$target]:-}
    [[ -n $from ]] || continue
    for link in $links; do
      to=${folder_of[$link]:-}
      [[ -z $to || $to == "$from" ]] && continue
      [[ -n ${rank[$from]+x} && -n ${rank[$to]+x} ]] || continue
      ((rank[$to] < rank[$from])) ||
        echo "check-layers: $list: $target links $link: $to is not below $from"
    done
  done
done | { grep . && exit 1 || true; } || faults=$((faults + 1))

# Inside these folders no files include each other, around a loop of any length. A source and
# its header are one unit (line.cpp and line.h are "line").
loop_free=(serial ui cli)
for folder in "${loop_free[@]}"; do
  dir=src/$folder/
  [[ -d $dir ]] || continue
  pairs=$(grep -roE --include='*.cpp' --include='*.h' \
    "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$folder/[^\"]+\"" "$dir" |
    sed -E "s#^src/$folder/([^:]*)\\.[a-z]+:.*\"$folder/([^\"]*)\\.[a-z]+\"\$#\\1 \\2#" |
    awk '$1 != $2' | sort -u)
  [[ -n $pairs ]] || continue
  if ! loop=$(tsort <<<"$pairs" 2>&1 >/dev/null) || [[ -n $loop ]]; then
    members=$(grep -v 'input contains a loop' <<<"$loop" | sed 's/^tsort: //' | sort -u | tr '\n' ' ')
    fault "src/$folder: files include each other in a loop: $members"
  fi
done

if ((faults > 0)); then
  echo "check-layers: $faults fault(s)"
  exit 1
fi
