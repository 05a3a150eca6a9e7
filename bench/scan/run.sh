#!/usr/bin/env bash
# vx16t-cli scan-bus against a pymodbus scan of the same simulated line (three modules, stations
# 1, 5 and 17, with wire timing), stations 1-247, at 9600 and at 115200, at the same reply
# time-out, each run in turn. Builds an optimised vx16t-cli and vx16t-sim into a tree of their
# own, build/bench-scan.
#   bench/scan/run.sh [RUNS]        (default 3 runs of each; the medians are compared)
# Ours is timed as a whole process (start, open, settle, the search and the three modules' CH1
# reads); pymodbus by its own scan loop alone (its start and connect left out).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/deps.sh
vx16t_install_packages "${vx16t_build_packages[@]}" "${vx16t_test_packages[@]}"
cmake -S . -B build/bench-scan -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX16T_TESTS=OFF >/dev/null
cmake --build build/bench-scan -j3 --target vx16t-cli vx16t-sim >/dev/null
cli=build/bench-scan/src/cli/vx16t-cli
sim=build/bench-scan/src/sim/vx16t-sim
scan=bench/scan/pymodbus_scan.py
runs=${1:-3}
limit=1.05
work=$(mktemp -d)
sim_pid=
cleanup() {
  [[ -n "$sim_pid" ]] && kill "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
now() { date +%s.%N; }

all_within=yes
# The reply time-out of each rate: at 9600 request and reply take 15.6 ms on the wire and the
# module turns round in 2 ms, so 20 ms hears every module; at 115200, 4 ms.
for pair in 9600:20 115200:4; do
  baud=${pair%%:*}
  timeout_ms=${pair##*:}
  "$sim" --stations 1,5,17 --baud "$baud" --drift 0 >"$work/sim.out" 2>"$work/sim.err" &
  sim_pid=$!
  for _ in $(seq 50); do [[ -s "$work/sim.out" ]] && break; sleep 0.1; done
  device=$(head -1 "$work/sim.out")
  : >"$work/ours"
  : >"$work/peer"
  for _ in $(seq "$runs"); do
    start=$(now)
    "$cli" --port "$device" --baud "$baud" --format csv scan-bus --stations 1-247 \
      --reply-timeout "$timeout_ms" >"$work/ours.csv" 2>/dev/null || true
    end=$(now)
    echo "$end - $start" | bc -l >>"$work/ours"
    ours_found=$(awk -F, '$3 == "module" { printf "%s%s", sep, $1; sep = "," }' "$work/ours.csv")
    /usr/bin/python3 "$scan" "$device" "$baud" "$timeout_ms" 1 247 >"$work/peer.out"
    awk '$1 == "seconds" { print $2 }' "$work/peer.out" >>"$work/peer"
    peer_found=$(awk '$1 == "found" { print $2 }' "$work/peer.out")
  done
  kill "$sim_pid"
  wait "$sim_pid" 2>/dev/null || true
  sim_pid=
  ours=$(median <"$work/ours")
  peer=$(median <"$work/peer")
  ratio=$(echo "$ours / $peer" | bc -l)
  printf '%6d baud, --reply-timeout %d ms, stations 1-247: scan-bus %.3f s (found %s), pymodbus %.3f s (found %s), ratio %.3f (limit %s)\n' \
    "$baud" "$timeout_ms" "$ours" "${ours_found:-none}" "$peer" "${peer_found:-none}" "$ratio" "$limit"
  if [[ "$(echo "$ratio <= $limit" | bc -l)" != 1 || "$ours_found" != "1,5,17" ]]; then
    all_within=NO
  fi
done
echo "scan-bus within $limit x the pymodbus scan at both rates, every module found: $all_within"
