#!/usr/bin/env bash
# Builds the Debian package from a build directory and checks what it holds: the programs given,
# the desktop entry and the icon, and dependencies worked out from the programs' libraries.
# Usage: check-package.sh BUILD_DIR PROGRAM...
set -euo pipefail
build=$1
shift

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || {
  cat "$out/cpack.log"
  exit 1
}
deb=$(find "$out" -maxdepth 1 -name 'vx16t_*.deb' | head -n 1)
[ -n "$deb" ] || { echo "no package was made"; cat "$out/cpack.log"; exit 1; }

contents=$(dpkg-deb -c "$deb")
fail=0
expect() {
  if ! grep -q -- " \./$1\$" <<<"$contents"; then
    echo "missing from the package: /$1"
    fail=1
  fi
}
for program in "$@"; do
  expect "usr/bin/$program"
done
expect "usr/share/applications/vx16t.desktop"
if [[ " $* " == *" vx16t "* ]]; then
  expect "usr/share/icons/hicolor/256x256/apps/vx16t.png"
  expect "usr/share/icons/hicolor/48x48/apps/vx16t.png"
fi

depends=$(dpkg-deb -f "$deb" Depends)
libraries=(qt6-qpa-plugins)
[ $# -gt 0 ] && libraries+=(libqt6core6 libc6) # worked out from the programs
for library in "${libraries[@]}"; do
  grep -q "$library" <<<"$depends" || { echo "Depends lacks $library: $depends"; fail=1; }
done
[ "$(dpkg-deb -f "$deb" Package)" = vx16t ] || { echo "wrong package name"; fail=1; }

if [ "$fail" -ne 0 ]; then
  echo "package: $deb"
  echo "$contents"
  exit 1
fi
echo "$(basename "$deb"): $(wc -l <<<"$contents") entries; Depends: $depends"
