#!/usr/bin/env bash
# Builds the Debian packages from a release build of the source, as they are shipped, and checks
# them: what each package holds and depends on, lintian, the desktop entry, the AppStream
# metainfo, the manual pages, --version of every program (without a display) and the hardening
# of the programs (position-independent, full RELRO, stack protector, fortified calls).
# Usage: check-package.sh SOURCE_DIR WORK_DIR
# WORK_DIR keeps the release build between runs, so that a second run only builds what changed;
# the packages and their unpacked files are made anew in WORK_DIR/out every time.
# VX16T_PACKAGE_JOBS (default 2) is the number of compile jobs: the suite runs beside it.
set -euo pipefail
source=$(cd "$1" && pwd)
mkdir -p "$2"
work=$(cd "$2" && pwd)
release=$work/release
out=$work/out
jobs=${VX16T_PACKAGE_JOBS:-2}

for tool in cmake cpack dpkg-architecture dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli \
  help2man readelf; do
  command -v "$tool" >/dev/null || { echo "missing tool: $tool (scripts/deps.sh installs it)"; exit 1; }
done

rm -rf "$out"
mkdir -p "$out"
log=$out/build.log
quietly() {
  "$@" >>"$log" 2>&1 || { echo "failed: $*"; tail -n 60 "$log"; exit 1; }
}
# The packages are built as Debian builds its own, with its default compiler (GCC): the
# hardening checks below expect what GCC makes of _FORTIFY_SOURCE, which Clang 14 does not do for
# glibc's printf family. A suite run with CXX=clang++ still checks GCC's packages.
unset CC CXX
generator=()
[ -f "$release/CMakeCache.txt" ] || { command -v ninja >/dev/null && generator=(-G Ninja); }
quietly cmake -S "$source" -B "$release" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DVX16T_TESTS=OFF -DVX16T_BENCH=OFF -DVX16T_SANITIZE=OFF
quietly cmake --build "$release" -j "$jobs"
(cd "$out" && quietly cpack --config "$release/CPackConfig.cmake")

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$release/CMakeCache.txt")
arch=$(dpkg --print-architecture)
main=$out/vx16t_${version}_${arch}.deb
sim=$out/vx16t-sim_${version}_${arch}.deb
serve=$out/vx16t-serve_${version}_${arch}.deb
for deb in "$main" "$sim" "$serve"; do
  [ -f "$deb" ] || { echo "no package $(basename "$deb"); made: $(ls "$out")"; exit 1; }
done

fail=0
problem() {
  echo "FAIL: $*"
  fail=1
}

# What each package holds, and what it leaves to the other.
files() { dpkg-deb -c "$1" | awk '{ print $6 }' | sed 's|^\./|/|'; }
main_files=$(files "$main")
sim_files=$(files "$sim")
serve_files=$(files "$serve")
expect() { # PACKAGE-FILES NAME PATH...
  local list=$1 name=$2 path
  shift 2
  for path in "$@"; do
    grep -qxF -- "$path" <<<"$list" || problem "$name lacks $path"
  done
}
refuse() {
  local list=$1 name=$2 path
  shift 2
  for path in "$@"; do
    grep -qxF -- "$path" <<<"$list" && problem "$name holds $path, which belongs to the other package"
  done
  return 0
}
man=/usr/share/man/man1
# vx16t-cli's modules, in the package's own folder of the multiarch library folder.
pdf_module=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/vx16t/vx16t-pdf.so
network_module=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/vx16t/vx16t-net.so
expect "$main_files" vx16t /usr/bin/vx16t /usr/bin/vx16t-cli $pdf_module $network_module \
  /usr/share/applications/vx16t.desktop /usr/share/metainfo/example.kelvaro.vx16t.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/vx16t.svg /usr/share/icons/hicolor/48x48/apps/vx16t.png \
  /usr/share/icons/hicolor/256x256/apps/vx16t.png $man/vx16t.1.gz $man/vx16t-cli.1.gz \
  /usr/share/doc/vx16t/copyright /usr/share/doc/vx16t/changelog.gz
refuse "$main_files" vx16t /usr/bin/vx16t-sim $man/vx16t-sim.1.gz
refuse "$sim_files" vx16t-sim $pdf_module $network_module
expect "$sim_files" vx16t-sim /usr/bin/vx16t-sim $man/vx16t-sim.1.gz \
  /usr/share/doc/vx16t-sim/copyright /usr/share/doc/vx16t-sim/changelog.gz
refuse "$sim_files" vx16t-sim /usr/bin/vx16t /usr/bin/vx16t-cli \
  /usr/share/applications/vx16t.desktop
expect "$serve_files" vx16t-serve /usr/bin/vx16t-serve $man/vx16t-serve.1.gz \
  /lib/systemd/system/vx16t-serve@.service /usr/share/doc/vx16t-serve/examples/plant.json \
  /usr/share/doc/vx16t-serve/copyright /usr/share/doc/vx16t-serve/changelog.gz
refuse "$serve_files" vx16t-serve /usr/bin/vx16t /usr/bin/vx16t-cli /usr/bin/vx16t-sim
refuse "$main_files" vx16t /usr/bin/vx16t-serve
# The service is off until enabled: the package enables and starts nothing.
serve_control=$out/serve-control
dpkg-deb -e "$serve" "$serve_control"
grep -qE 'systemctl|deb-systemd' "$serve_control/postinst" && problem "vx16t-serve's postinst enables or starts the unit"
grep -q 'adduser .*vx16t-serve dialout' "$serve_control/postinst" || problem "vx16t-serve's postinst does not put its user in dialout"

# Names, version and dependencies: the libraries worked out by dpkg-shlibdeps, the window
# system's plugin and a CJK font for the window, nothing of the window for the simulated module.
field() { dpkg-deb -f "$1" "$2"; }
[ "$(field "$main" Package)" = vx16t ] || problem "package name: $(field "$main" Package)"
[ "$(field "$sim" Package)" = vx16t-sim ] || problem "package name: $(field "$sim" Package)"
[ "$(field "$serve" Package)" = vx16t-serve ] || problem "package name: $(field "$serve" Package)"
for deb in "$main" "$sim" "$serve"; do
  [ "$(field "$deb" Version)" = "$version" ] || problem "$(basename "$deb"): Version $(field "$deb" Version)"
done
main_depends=$(field "$main" Depends)
sim_depends=$(field "$sim" Depends)
depends_on() { # DEPENDS NAME ENTRY: ENTRY is one whole entry (alternatives included) of DEPENDS
  local entry
  entry=$(tr ',' '\n' <<<"$1" | sed 's/^ *//; s/ *$//; s/ *(.*)//' | grep -xF -- "$3") ||
    problem "$2 does not depend on \"$3\": $1"
}
depends_on "$main_depends" vx16t "fonts-arphic-uming | fonts-noto-cjk"
depends_on "$main_depends" vx16t qt6-translations-l10n
for library in qt6-qpa-plugins libqt6widgets6 libqt6serialport6 libc6; do
  depends_on "$main_depends" vx16t "$library"
done
depends_on "$sim_depends" vx16t-sim libqt6core6
serve_depends=$(field "$serve" Depends)
for library in adduser libmosquitto1 libprometheus-cpp-pull1.0 libqt6serialport6; do
  depends_on "$serve_depends" vx16t-serve "$library"
done
grep -q -e libqt6widgets6 -e fonts- <<<"$serve_depends" && problem "vx16t-serve depends on the window's packages: $serve_depends"
grep -q -e libqt6widgets6 -e fonts- <<<"$sim_depends" && problem "vx16t-sim depends on the window's packages: $sim_depends"

root=$out/root
dpkg-deb -x "$main" "$root"
dpkg-deb -x "$sim" "$root"
dpkg-deb -x "$serve" "$root"

# The desktop entry and the metainfo as the desktops and software centres read them.
desktop=$root/usr/share/applications/vx16t.desktop
if ! report=$(desktop-file-validate "$desktop" 2>&1) || grep -qE 'error|warning' <<<"$report"; then
  problem "desktop-file-validate: $report"
fi
metainfo=$root/usr/share/metainfo/example.kelvaro.vx16t.metainfo.xml
# Every remark fails, but one: the validator does not know the reserved top-level domain
# "example" of the id and says only that it might not be reverse DNS.
report=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1) || problem "appstreamcli validate: $report"
remarks=$(grep -E '^[EWI]: ' <<<"$report" | grep -v ' cid-maybe-not-rdns example\.kelvaro\.vx16t$' || true)
[ -z "$remarks" ] || problem "appstreamcli validate: $remarks"
grep -q "<release version=\"$version\"" "$metainfo" || problem "the metainfo has no release $version"
grep -qx 'Exec=vx16t' "$desktop" && grep -qx 'Icon=vx16t' "$desktop" ||
  problem "the desktop entry does not start vx16t with its icon"

# The libc functions that have a checked variant (__NAME_chk), as lintian lists them.
hardened_functions=/usr/share/lintian/data/binaries/hardened-functions
[ -f "$hardened_functions" ] || { echo "missing $hardened_functions (lintian)"; exit 1; }
fortified=()
for program in vx16t vx16t-cli vx16t-sim vx16t-serve; do
  binary=$root/usr/bin/$program

  # --version without a display, from the installed files alone.
  said=$(env -i PATH=/usr/bin:/bin HOME="$out" LANG=C.UTF-8 "$binary" --version 2>&1) ||
    problem "$program --version failed: $said"
  [ "$said" = "$program $version" ] || problem "$program --version says \"$said\", not \"$program $version\""

  # The manual page: there, readable, and listing every option the program has.
  page=$root$man/$program.1.gz
  if [ -f "$page" ]; then
    text=$(zcat "$page" | sed 's/\\-/-/g')
    grep -q '^\.TH ' <<<"$text" || problem "$program.1 is no manual page"
    for option in $(env -i PATH=/usr/bin:/bin HOME="$out" LANG=C.UTF-8 "$binary" --help |
      grep -oE '(^|[ ,])--[a-z][a-z-]*' | sed 's/^[ ,]*//' | sort -u); do
      grep -qF -- "$option" <<<"$text" || problem "$program.1 does not describe $option"
    done
  fi

  # Hardened as Debian builds: a position-independent executable, relocations done at start-up
  # and then read-only, the stack protector, and fortified libc calls.
  header=$(readelf -hW "$binary")
  grep -qE 'Type: +DYN' <<<"$header" || problem "$program is not position-independent"
  dynamic=$(readelf -dW "$binary")
  grep -qE '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" || problem "$program is not bound at start-up (BIND_NOW)"
  readelf -lW "$binary" | grep -q GNU_RELRO || problem "$program has no GNU_RELRO segment"
  grep -qE '\((RPATH|RUNPATH)\)' <<<"$dynamic" && problem "$program has a library search path of its own: $(grep PATH <<<"$dynamic")"
  # A program that calls none of the functions with a checked variant has nothing to fortify:
  # as lintian judges it, a program fails when it calls some unchecked and none checked.
  imports=$(readelf --dyn-syms -W "$binary" | awk '$7 == "UND" { sub(/@.*/, "", $8); print $8 }')
  grep -qx '__stack_chk_fail' <<<"$imports" || problem "$program has no stack protector (__stack_chk_fail)"
  if grep -qE '^__[a-z0-9_]+_chk$' <<<"$imports"; then
    fortified+=("$program")
  else
    # poll and ppoll on a fixed array of descriptors are checked when compiled: glibc calls
    # __poll_chk only where the array's size is unknown, so a program may call them unchecked.
    unchecked=$(grep -xFf <(grep -v '^#' "$hardened_functions" | grep . | grep -vxE 'p?poll') <<<"$imports" || true)
    [ -z "$unchecked" ] || problem "$program calls unchecked $(echo $unchecked) and no fortified function"
  fi
done
[ ${#fortified[@]} -gt 0 ] || problem "no program calls a fortified function (__*_chk): built without _FORTIFY_SOURCE?"

# vx16t-cli starts without Qt Gui and Qt Network, and writes a PDF and reads through a Modbus TCP
# gateway through its modules from the installed files alone, on the installed simulator.
needs=$("$source/scripts/lean-start.sh" "$root/usr/bin/vx16t-cli") || problem "$needs"
readelf -dW "$root$pdf_module" | grep -qE '\((RPATH|RUNPATH)\)' &&
  problem "$pdf_module has a library search path of its own"
readelf -dW "$root$network_module" | grep -qE '\((RPATH|RUNPATH)\)' &&
  problem "$network_module has a library search path of its own"
"$root/usr/bin/vx16t-sim" --link "$out/module" --listen-tcp 0 >"$out/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do grep -q '^mbtcp://' "$out/sim.out" && break; sleep 0.1; done
said=$(env -i PATH=/usr/bin:/bin HOME="$out" LANG=C.UTF-8 "$root/usr/bin/vx16t-cli" --lang en \
  --port "$out/module" --station 1 report --output "$out/report.pdf" 2>&1) ||
  problem "vx16t-cli report to a PDF from the installed files failed: $said"
gateway=$(grep -m1 '^mbtcp://' "$out/sim.out" || true)
said=$(env -i PATH=/usr/bin:/bin HOME="$out" LANG=C.UTF-8 "$root/usr/bin/vx16t-cli" --lang en \
  --port "$gateway" --station 1 read id 2>&1) ||
  problem "vx16t-cli read through the Modbus TCP gateway $gateway from the installed files failed: $said"
kill "$sim_pid" 2>/dev/null || true
wait "$sim_pid" 2>/dev/null || true
[ "$(head -c 4 "$out/report.pdf" 2>/dev/null)" = "%PDF" ] || problem "the installed vx16t-cli wrote no PDF"

# lintian: no error and no warning (overrides, each with its reason, are in packaging/).
if ! report=$(lintian --fail-on error,warning "$main" "$sim" "$serve" 2>&1); then
  problem "lintian: $(grep -v 'root privileges' <<<"$report")"
fi

if [ "$fail" -ne 0 ]; then
  echo "packages: $main $sim $serve"
  exit 1
fi
echo "$(basename "$main"): $(wc -l <<<"$main_files") entries; Depends: $main_depends"
echo "$(basename "$sim"): $(wc -l <<<"$sim_files") entries; Depends: $sim_depends"
echo "$(basename "$serve"): $(wc -l <<<"$serve_files") entries; Depends: $serve_depends"
echo "lintian, desktop-file-validate, appstreamcli, manual pages, --version and hardening: clean"
