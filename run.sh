#!/usr/bin/env bash
# Builds a release build and starts the tool. Installs what is missing first.
#   ./run.sh                 the window on this machine's serial ports when a USB serial adapter
#                            is attached, otherwise on a simulated module mapped as COM1 (demo)
#   ./run.sh --demo          the demo, whatever is attached
#   ./run.sh ARGS...         the window on this machine's serial ports, ARGS handed to vx16t
#                            (e.g. --port-map COM3=/dev/ttyUSB0)
# The demo runs with settings of its own in a temporary directory, so the user's saved port and
# rate stay as they are.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
vx16t_install_packages "${vx16t_build_packages[@]}"

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX16T_TESTS=OFF -DVX16T_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

tool="$build/src/ui/vx16t"
sim="$build/src/sim/vx16t-sim"
cli="$build/src/cli/vx16t-cli"

# Without a display the window has nowhere to go but a virtual one.
launcher=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  launcher=(xvfb-run -a)
fi
# Installs the virtual display, only when the window is about to run on it.
prepare_launcher() {
  if [ ${#launcher[@]} -gt 0 ]; then
    vx16t_install_packages "${vx16t_run_packages[@]}"
  fi
}

# An attached USB serial adapter stands for a real module.
adapter_attached() { compgen -G '/dev/ttyUSB*' >/dev/null || compgen -G '/dev/ttyACM*' >/dev/null; }

mode=auto
if [ "${1:-}" = "--demo" ]; then
  mode=demo
  shift
fi
if [ $# -gt 0 ] || { [ "$mode" = auto ] && adapter_attached; }; then
  if [ $# -eq 0 ]; then
    echo "vx16t: a serial adapter is attached, so the window works on this machine's ports"
    echo "(./run.sh --demo starts it on a simulated module instead)."
  fi
  if [ ${#launcher[@]} -gt 0 ]; then
    echo "vx16t: no display (DISPLAY and WAYLAND_DISPLAY are unset); running the window on a"
    echo "virtual display with xvfb-run, where nobody can see it. Stop it with Ctrl-C."
  fi
  prepare_launcher
  exec "${launcher[@]}" "$tool" "$@"
fi

if [ ! -x "$sim" ]; then
  echo "vx16t: the simulated module is not built; starting the window on this machine's ports."
  prepare_launcher
  exec "${launcher[@]}" "$tool"
fi

demo=$(mktemp -d -t vx16t-demo.XXXXXX)
sim_pid=""
tool_pid=""
cleanup() {
  local pid
  for pid in $tool_pid $sim_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$demo"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The module on a pseudo-terminal (COM1) and, as behind a Modbus TCP gateway, on loopback (COM2).
"$sim" --link "$demo/COM1" --listen-tcp 0 >"$demo/sim.out" &
sim_pid=$!
for _ in $(seq 100); do
  # The device path, then the gateway's address, are printed after the link is made: wait for all.
  [ -e "$demo/COM1" ] && [ "$(wc -l <"$demo/sim.out")" -ge 2 ] && break
  kill -0 "$sim_pid" 2>/dev/null || { echo "vx16t-sim did not start" >&2; exit 1; }
  sleep 0.05
done
[ -e "$demo/COM1" ] || { echo "vx16t-sim made no device" >&2; exit 1; }
gateway=$(sed -n 2p "$demo/sim.out")
echo "Simulated VX16-T (station 1, 9600 baud, 1 stop bit, no parity) on $(head -n1 "$demo/sim.out"), as COM1,"
echo "and behind a Modbus TCP gateway at $gateway, as COM2."

# Settings of the demo, apart from the user's: COM1 and COM2 are the simulated module ([Ports]),
# and the window starts on COM1 (the first entry, index 0) at 9600 (index 5). vx16t-cli reads the
# same file, so `--port COM1` and `--port COM2` reach the module too.
mkdir -p "$demo/config/vx16t"
printf '[Config]\nComPort=0\nBaudrate=5\n\n[Ports]\nCOM1=%s\nCOM2=%s\n' "$demo/COM1" "$gateway" \
  >"$demo/config/vx16t/vx16t.ini"
cli_line="XDG_CONFIG_HOME=$demo/config $cli --port COM1 --station 1"

if [ ${#launcher[@]} -gt 0 ] && [ -x "$cli" ]; then
  echo "vx16t: no display (DISPLAY and WAYLAND_DISPLAY are unset), so no window. Showing the"
  echo "simulated module through vx16t-cli instead:"
  echo "\$ $cli_line read all"
  XDG_CONFIG_HOME="$demo/config" "$cli" --port COM1 --station 1 read all || true
  echo
  echo "The module keeps running until Ctrl-C; try other commands on it from another terminal, e.g.:"
  echo "  $cli_line set offset 3 1.5"
  echo "  XDG_CONFIG_HOME=$demo/config $cli --port COM2 --station 1 read temps   (Modbus TCP)"
  echo "  $cli_line --help"
  wait "$sim_pid"
  exit 0
fi

if [ ${#launcher[@]} -gt 0 ]; then
  echo "vx16t: no display (DISPLAY and WAYLAND_DISPLAY are unset) and no vx16t-cli; running the"
  echo "window on a virtual display with xvfb-run, where nobody can see it. Stop it with Ctrl-C."
fi
if [ -x "$cli" ]; then
  echo "The same module from the command line, in another terminal while the window runs (close"
  echo "the port in the window first, \"关闭\": a port is used by one program at a time):"
  echo "  $cli_line read all"
  echo "or through the gateway (COM2), also while the window has COM1 open:"
  echo "  XDG_CONFIG_HOME=$demo/config $cli --port COM2 --station 1 read all"
fi
# In the background, so that Ctrl-C (or a TERM) reaches the trap at once and ends both.
prepare_launcher
XDG_CONFIG_HOME="$demo/config" "${launcher[@]}" "$tool" &
tool_pid=$!
wait "$tool_pid"
