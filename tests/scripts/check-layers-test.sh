#!/usr/bin/env bash
# scripts/check-layers.sh on small trees: a sound one passes; an include or a link up the layers,
# a folder on no layer and an include loop inside src/ui each fail, naming the fault.
# Usage: check-layers-test.sh CHECK_LAYERS_SCRIPT
set -euo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A sound tree: ui over serial over protocol, each library linking the one below.
sound() {
  local tree=$1
  mkdir -p "$tree"/src/{protocol,serial,ui}
  printf '#include "protocol/frame.h"\n' >"$tree/src/protocol/frame.cpp"
  printf '#include "serial/line.h"\n#include "protocol/frame.h"\n' >"$tree/src/serial/line.cpp"
  printf '#include "ui/a.h"\n#include "ui/b.h"\n#include "serial/line.h"\n' >"$tree/src/ui/a.cpp"
  printf '#include "ui/b.h"\n' >"$tree/src/ui/b.cpp"
  printf 'add_library(vx16t_protocol STATIC frame.cpp)\n' >"$tree/src/protocol/CMakeLists.txt"
  printf 'add_library(vx16t_serial STATIC line.cpp)\ntarget_link_libraries(vx16t_serial PUBLIC\n    vx16t_protocol Qt6::Core)\n' \
    >"$tree/src/serial/CMakeLists.txt"
  printf 'qt_add_library(vx16t_ui STATIC a.cpp b.cpp)\ntarget_link_libraries(vx16t_ui PUBLIC vx16t_serial)\n' \
    >"$tree/src/ui/CMakeLists.txt"
}

# expect NAME WANTED [SETUP]: the check on a sound tree changed by SETUP; WANTED empty: it passes,
# else it fails and says WANTED.
expect() {
  local name=$1 wanted=$2 setup=${3:-true}
  local tree=$work/$name
  sound "$tree"
  (cd "$tree" && eval "$setup")
  local out rc=0
  out=$("$check" "$tree" 2>&1) || rc=$?
  if [[ -z $wanted && $rc -ne 0 ]]; then
    echo "FAIL $name: a sound tree was refused: $out"
    failures=$((failures + 1))
  elif [[ -n $wanted && ($rc -eq 0 || $out != *"$wanted"*) ]]; then
    echo "FAIL $name: wanted a failure saying '$wanted', got rc=$rc: $out"
    failures=$((failures + 1))
  else
    echo "PASS $name"
  fi
}

expect sound ""
expect includeUp 'src/protocol/frame.cpp:2 includes "serial/line.h": serial is not below protocol' \
  'printf "#include \"serial/line.h\"\n" >>src/protocol/frame.cpp'
expect includeAcrossOneLayer 'includes "sim/x.h": sim is not below serial' \
  'mkdir -p src/sim && printf "#include \"sim/x.h\"\n" >>src/serial/line.cpp'
expect linkUp 'vx16t_serial links vx16t_ui: ui is not below serial' \
  'printf "target_link_libraries(vx16t_serial PRIVATE vx16t_ui)\n" >>src/serial/CMakeLists.txt'
expect folderOnNoLayer 'src/gadgets is on no layer' 'mkdir -p src/gadgets'
expect loopOfTwo 'src/ui: files include each other in a loop: a b' \
  'printf "#include \"ui/a.h\"\n" >>src/ui/b.h'
expect loopOfThree 'src/ui: files include each other in a loop: a b c' \
  'printf "#include \"ui/c.h\"\n" >>src/ui/b.h && printf "#include \"ui/a.h\"\n" >src/ui/c.cpp'
expect ownHeaderIsNoLoop "" 'printf "#include \"ui/b.h\"\n" >src/ui/b.h'

((failures == 0))
