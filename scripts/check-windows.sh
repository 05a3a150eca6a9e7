#!/usr/bin/env bash
# Tries the Windows packages under Wine, as a Windows user would use them, against the Linux
# simulated module:
#   - the ZIP, unpacked into a fresh Wine prefix, has every DLL its programs need;
#   - vx16t-cli.exe reads and sets every value through COM1 (Wine's port mapped to a socat
#     pseudo-terminal in front of the simulator) and through mbtcp://;
#   - vx16t.exe starts on a virtual display, opens COM1, reads CH1 and shows the simulator's
#     value; its window is grabbed in English and in Chinese (PNG files to look at).
#   scripts/check-windows.sh [PACKAGES_DIR]   (default build/windows/packages)
# Any step that cannot run fails the check: it is never skipped. The pictures stay in
# VX16T_WINDOWS_SHOTS (default build/windows/shots). The Linux simulator and vx16t-cli come from
# the build directory VX16T_HOST_BUILD (build/wine-host by default, configured when it is not
# there), built here with VX16T_JOBS jobs (3 by default).
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD
source scripts/deps.sh
vx16t_install_packages "${vx16t_build_packages[@]}" "${vx16t_windows_packages[@]}" >/dev/null

packages=${1:-build/windows/packages}
shots=${VX16T_WINDOWS_SHOTS:-$here/build/windows/shots}
jobs=${VX16T_JOBS:-3}
zip=$(ls "$packages"/vx16t-*-win64.zip 2>/dev/null | head -1)
[ -n "$zip" ] || { echo "No Windows ZIP in $packages: run scripts/build-windows.sh first" >&2; exit 1; }

failures=0
pass() { echo "ok   $*"; }
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

work=$(mktemp -d "${TMPDIR:-/tmp}/vx16t-wine.XXXXXX")
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

host=${VX16T_HOST_BUILD:-build/wine-host}
echo "== the Linux simulator and vx16t-cli ($host)"
host_start=$SECONDS
if [ ! -f "$host/CMakeCache.txt" ]; then
  cmake -S . -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX16T_TESTS=OFF -DVX16T_BENCH=OFF \
    >/dev/null
fi
cmake --build "$host" --parallel "$jobs" --target vx16t-sim vx16t-cli >/dev/null
echo "== the Linux simulator and vx16t-cli took $((SECONDS - host_start)) s"
sim=$host/src/sim/vx16t-sim
host_cli=$host/src/cli/vx16t-cli

# A virtual display for Wine from the start: a Wine session begun without one shows no window
# later on.
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(cat "$work/display")

echo "== a fresh Wine prefix"
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko: the programs need neither, and their installers would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >/dev/null 2>&1
wineserver -w
# The Chinese texts need a CJK font, which a Windows system has and a fresh Wine prefix lacks.
cp /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$WINEPREFIX/drive_c/windows/Fonts/"

unzip -q "$zip" -d "$work/app"
bin=$(dirname "$(find "$work/app" -name vx16t-cli.exe | head -1)")
[ -f "$bin/vx16t.exe" ] || { echo "The ZIP holds no vx16t.exe" >&2; exit 1; }

# Every DLL that a program or plugin of the ZIP imports is beside it or one of Windows' own
# (the api-ms-win-* names are sets of Windows' own functions, which its loader resolves).
missing=""
while read -r dll; do
  lower=$(echo "$dll" | tr 'A-Z' 'a-z')
  [[ $lower == api-ms-win-* ]] && continue
  if ! find "$bin" -maxdepth 1 -iname "$dll" | grep -q . &&
    [ ! -f "$WINEPREFIX/drive_c/windows/system32/$lower" ]; then
    missing+=" $dll"
  fi
done < <(find "$bin" -iname '*.exe' -o -iname '*.dll' | xargs -d '\n' x86_64-w64-mingw32-objdump -p |
  awk '/DLL Name:/ { print $3 }' | sort -u)
if [ -z "$missing" ]; then pass "every DLL the programs import is in the ZIP or in Windows"; else
  fail "DLLs neither in the ZIP nor in Windows:$missing"
fi

# The installer puts the ZIP's files under Program Files, with an uninstaller. Its setup program
# is a 32-bit one (NSIS has no 64-bit plugins in Debian), which runs under Wine only with Wine's
# 32-bit half (wine32, of the i386 architecture); without that, what it holds is checked here.
installer=$(ls "$packages"/vx16t-*-win64.exe 2>/dev/null | head -1)
# Their checksums, paths from the top of what is unpacked.
checksums() { (cd "$1" && find . -type f ! -path './$PLUGINSDIR/*' ! -name Uninstall.exe |
  sort | xargs -d '\n' sha256sum); }
if [ -z "$installer" ]; then
  fail "no installer vx16t-*-win64.exe in $packages"
elif ! 7z x -o"$work/installer" "$installer" >"$work/installer.log" 2>&1; then
  fail "7-Zip cannot unpack the installer: $(tail -3 "$work/installer.log")"
elif ! diff <(checksums "$bin/..") <(checksums "$work/installer") >"$work/installer.diff"; then
  fail "the installer's files differ from the ZIP's: $(cat "$work/installer.diff")"
elif ! x86_64-w64-mingw32-objdump -f "$work/installer/Uninstall.exe" 2>/dev/null | grep -q pei-i386; then
  fail "the installer has no uninstaller"
else
  pass "the installer holds the ZIP's $(checksums "$bin/.." | wc -l) files, byte for byte, and an uninstaller"
fi
if [ ! -d /usr/lib/wine/i386-windows ]; then
  echo "note: the installer was not run: Wine here has no 32-bit half (wine32:i386) for its setup program"
fi

echo "== the simulator, behind COM1 and on mbtcp://"
# A module whose every value is known: station 1 at 9600 bit/s 8N1 (what vx16t-cli.exe uses when
# told nothing else), its ID, each channel at one steady temperature, and one channel open.
# With the wire time of a real line: to the Windows tool COM1 is a real port, where a reply
# that comes sooner than its bytes take on the wire is no reply.
sim_id=4711 sim_celsius=21.5 sim_open_channel=6
"$sim" --listen-tcp 0 --listen-rtu-tcp 0 --drift 0 --id "$sim_id" --temperature "$sim_celsius" \
  --open "$sim_open_channel" --verbose >"$work/sim.out" 2>"$work/sim.log" &
pids+=($!)
for _ in $(seq 100); do
  [ -f "$work/sim.out" ] && [ "$(wc -l <"$work/sim.out")" -ge 3 ] && break
  sleep 0.1
done
mbtcp=$(grep '^mbtcp://' "$work/sim.out")
rtutcp=$(grep '^tcp://' "$work/sim.out")
# Wine cannot follow the rate the simulator sets on its own pseudo-terminal: socat gives COM1 a
# pseudo-terminal of its own, relayed to the simulator's RTU-over-TCP port.
socat "pty,link=$work/com1,raw,echo=0" "tcp:${rtutcp#tcp://}" 2>"$work/socat.log" &
pids+=($!)
for _ in $(seq 50); do [ -e "$work/com1" ] && break; sleep 0.1; done
[ -e "$work/com1" ] || { echo "socat made no pseudo-terminal" >&2; exit 1; }
# Wine makes its COM ports from this key at every start (a link made by hand is reset).
wine reg add 'HKLM\Software\Wine\Ports' /v COM1 /d "$work/com1" /f >/dev/null 2>&1
wineserver -k || true

wcli() {
  local status=0
  timeout 60 wine "$bin/vx16t-cli.exe" --lang en "$@" 2>>"$work/wcli.err" | tr -d '\r' || status=$?
  # A program still there after its time (stopped by a dialog of Wine's, say) is ended with its
  # Wine session, so that it holds no port and takes no keys from the checks after it.
  if [ "$status" -eq 124 ]; then
    echo "vx16t-cli.exe $*: no end after 60 s" >>"$work/wcli.err"
    wineserver -k 2>/dev/null || true
  fi
  return "$status"
}
lcli() { "$host_cli" --lang en --port "$mbtcp" --station 1 "$@"; }

# What the simulator holds, as a read of everything shows it (its format: a name and a value a
# line; the open channel's value is a word in the tool's language, then "(open)"). The module's
# own temperature is not among the simulator's options: it is read through mbtcp:// by the Linux
# build.
simulator_holds() {
  local ch
  printf '%s\n' "station 1" "baud 9600" "stop 1" "parity none" "id $sim_id"
  lcli read all | awk '$1 == "module-temp" { print $1, $2 }'
  for ch in 1 2 3 4 5 6 7 8; do
    if [ "$ch" -eq "$sim_open_channel" ]; then echo "CH$ch (open)"; else echo "CH$ch $sim_celsius"; fi
  done
  for ch in 1 2 3 4 5 6 7 8; do echo "offset_CH$ch 0.0"; done
  for ch in 1 2 3 4 5 6 7 8; do echo "type_CH$ch K"; done
}
# A read of everything in that form: one space between the fields, the open channel's word left
# out.
as_held() { awk '{ $1 = $1 } $NF == "(open)" { print $1, $NF; next } { print }'; }

# What a Windows user types first: a read of everything through COM1, nothing else given, from
# the ZIP unpacked into the fresh prefix.
echo "== vx16t-cli.exe --port COM1 read all"
if first=$(cd "$bin" && timeout 60 wine vx16t-cli.exe --port COM1 read all 2>"$work/first.err" |
  tr -d '\r'); then
  if diff <(simulator_holds) <(echo "$first" | as_held) >"$work/first.diff"; then
    pass "vx16t-cli.exe --port COM1 read all shows what the simulator holds:" \
      "$(echo "$first" | as_held | paste -sd ',' | sed 's/,/, /g')"
  else
    fail "vx16t-cli.exe --port COM1 read all differs from what the simulator holds:" \
      "$(cat "$work/first.diff")"
  fi
else
  fail "vx16t-cli.exe --port COM1 read all failed: $(tail -3 "$work/first.err")"
fi

check_port() {
  local port=$1 station=1
  local ours theirs
  ours=$(wcli --port "$port" --station "$station" read all) ||
    { fail "$port: read all failed: $(tail -3 "$work/wcli.err")"; return; }
  theirs=$(lcli read all)
  if [ "$ours" = "$theirs" ]; then
    pass "$port: read all shows what the Linux build reads"
  else
    fail "$port: read all differs from the Linux build's: $(diff <(echo "$theirs") <(echo "$ours"))"
  fi
  local what value read_as
  # Each setting, then read back through the Windows tool and through the Linux one.
  while IFS='|' read -r what value read_as; do
    if ! wcli --port "$port" --station "$station" set $what $value >/dev/null; then
      fail "$port: set $what $value failed: $(tail -3 "$work/wcli.err")"
      continue
    fi
    if wcli --port "$port" --station "$station" read $read_as | grep -q -F -- "${value##* }" &&
      lcli read $read_as | grep -q -F -- "${value##* }"; then
      pass "$port: set $what $value"
    else
      fail "$port: set $what $value is not what is read back"
    fi
  done <<EOF
offset 3|1.5|offsets
type 2|J|types
parity|even|parity
stop|2|stop
baud|19200|baud
baud|9600|baud
EOF
  # The station address, then back: the module answers at the new one after a restart.
  if wcli --port "$port" --station 1 set station 7 >/dev/null &&
    wcli --port "$port" --station 1 restart >/dev/null &&
    wcli --port "$port" --station 7 read station | grep -q -w 7 &&
    wcli --port "$port" --station 7 set station 1 >/dev/null &&
    wcli --port "$port" --station 7 restart >/dev/null &&
    lcli read station | grep -q -w 1; then
    pass "$port: set station 7 and back to 1"
  else
    fail "$port: set station 7 and back: $(tail -3 "$work/wcli.err")"
  fi
  if wcli --port "$port" --station 1 read id >/dev/null &&
    wcli --port "$port" --station 1 restart >/dev/null; then
    pass "$port: read id, restart"
  else
    fail "$port: read id, restart: $(tail -3 "$work/wcli.err")"
  fi
}

check_port COM1
check_port "$mbtcp"

# The PDF report goes through the module beside vx16t-cli.exe, which alone imports Qt Gui; the
# network lines (every mbtcp:// read above) through vx16t-net.dll, which alone imports Qt Network.
for qt in Gui Network; do
  if x86_64-w64-mingw32-objdump -p "$bin/vx16t-cli.exe" | grep -qi "DLL Name: Qt6$qt"; then
    fail "vx16t-cli.exe imports Qt6$qt.dll: its module should be the only part that does"
  else
    pass "vx16t-cli.exe starts without Qt $qt"
  fi
done
[ -f "$bin/vx16t-net.dll" ] || fail "the ZIP holds no vx16t-net.dll beside vx16t-cli.exe"
if [ ! -f "$bin/vx16t-pdf.dll" ]; then
  fail "the ZIP holds no vx16t-pdf.dll beside vx16t-cli.exe"
else
  pdf_rc=0
  wcli --port "$mbtcp" --station 1 report --output 'C:\report.pdf' >/dev/null || pdf_rc=$?
  if [ "$pdf_rc" -eq 0 ] && head -c 4 "$WINEPREFIX/drive_c/report.pdf" | grep -q '%PDF'; then
    pass "report --format pdf through vx16t-pdf.dll"
  else
    fail "report to a PDF through vx16t-pdf.dll failed (exit code $pdf_rc):" \
      "$(tail -3 "$work/wcli.err")"
  fi
fi

# A serial device without a UART behind it, as Wine shows /dev/ttyS0 on a machine like this
# one: its driver never finishes the open, which the tool gives up after its time limit.
if [ -c /dev/ttyS0 ]; then
  wine reg add 'HKLM\Software\Wine\Ports' /v COM2 /d /dev/ttyS0 /f >/dev/null 2>&1
  wineserver -k || true
  start=$SECONDS
  if ! wcli --port COM2 --station 1 read temps >/dev/null && [ $((SECONDS - start)) -lt 15 ]; then
    pass "COM2 (/dev/ttyS0) that never opens: given up after $((SECONDS - start)) s"
  else
    fail "COM2 (/dev/ttyS0): took $((SECONDS - start)) s: $(tail -2 "$work/wcli.err")"
  fi
else
  echo "note: no /dev/ttyS0 on this machine: the check of an open that never ends does not apply"
fi

echo "== the window, on the virtual display"
mkdir -p "$shots"

# The window's controls, in pixels from the top left of its client area below the menu bar
# (the layout is fixed, 636 x 569 pixels at 96 dpi): the station box, the port panel's rate list
# and open button, the read button beside CH1 and CH1's box.
client_height=569
station_box=(486 98)
rate_list=(136 83)
open_button=(130 107)
read_ch1_button=(355 170)
ch1_box=(270 170)

click() { # window x y
  xdotool mousemove --window "$1" "$2" $(($3 + menu)) click 1
  sleep 1
}

# Starts the window in a language, opens COM1 at 9600 bit/s, reads CH1 from station 1 and grabs
# the window into a PNG.
window_check() {
  local lang=$1
  local shot=$shots/window-$lang.png
  local requests_before window menu height
  rm -f "$WINEPREFIX/drive_c/users/$(whoami)/AppData/Roaming/vx16t/vx16t.ini"
  wine "$bin/vx16t.exe" --lang "$lang" >"$work/window-$lang.log" 2>&1 &
  local pid=$!
  pids+=($pid)
  window=$(timeout 120 xdotool search --sync --onlyvisible --name 'VX16-T' | head -1) ||
    { fail "$lang window: vx16t.exe shows no window"; return; }
  sleep 3
  height=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ { split($2, g, "x"); print g[2] }')
  menu=$((height - client_height))
  requests_before=$(grep -c '^request' "$work/sim.log" || true)
  xdotool mousemove --window "$window" "${station_box[0]}" $((station_box[1] + menu)) \
    click --repeat 2 1
  xdotool key ctrl+a type 1
  click "$window" "${rate_list[@]}"
  xdotool type 9600
  xdotool key Return
  sleep 1
  click "$window" "${open_button[@]}"
  click "$window" "${read_ch1_button[@]}"
  sleep 2
  import -window "$window" "$shot"
  # What CH1's box shows, copied out of it as a user would (Wine shares its clipboard with X).
  local shown
  click "$window" "${ch1_box[@]}"
  xdotool key ctrl+a ctrl+c
  sleep 1
  shown=$(timeout 5 xclip -selection clipboard -o 2>/dev/null | tr -d '\r' || true)
  if [ "$shown" = "$sim_celsius" ]; then
    pass "$lang window: CH1 shows $shown, the simulator's temperature"
  else
    fail "$lang window: CH1 shows \"$shown\", the simulator holds $sim_celsius (picture: $shot)"
  fi
  local reply
  # No reply at all is a failure to say, not the end of the script.
  reply=$(tail -n +$((requests_before * 2 + 1)) "$work/sim.log" | grep '^reply' | tail -1 || true)
  if [ "$(grep -c '^request' "$work/sim.log" || true)" -gt "$requests_before" ] &&
    [ -n "$reply" ]; then
    pass "$lang window: opened COM1 and read CH1, the simulator replied ${reply#reply: } (picture: $shot)"
  else
    fail "$lang window: no request reached the simulator (picture: $shot)"
  fi
  if [ -f "$WINEPREFIX/drive_c/users/$(whoami)/AppData/Roaming/vx16t/vx16t.ini" ]; then
    pass "$lang window: the settings are in %APPDATA%\\vx16t\\vx16t.ini"
  else
    fail "$lang window: no settings file in %APPDATA%\\vx16t"
  fi
  kill "$pid" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
window_check en
window_check zh
echo "The simulator's CH1: $(lcli read temps | head -1)"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed, after $SECONDS s"
  exit 1
fi
echo "all Windows checks passed in $SECONDS s"
