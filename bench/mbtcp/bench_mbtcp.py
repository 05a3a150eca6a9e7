#!/usr/bin/python3
"""vx16t-cli watch through mbtcp:// against the pymodbus client, on one pymodbus TCP server.

Starts a pymodbus Modbus TCP server on loopback holding the module's temperature registers at one
station, then, in turns within each round: the pymodbus client reading the same eight registers
N times (timed per poll inside the process, and as a whole process), and
`vx16t-cli --port mbtcp://... watch --interval 0 --count N` as a whole process (at the default
rate and with --baud 115200, which must not matter on a network line). Our time per poll is the
whole process less a one-poll run, over N - 1. Prints each median and its ratio against the
peer, and whether it is within the limit (1.5x).

  bench_mbtcp.py --cli build/bench-cli/src/cli/vx16t-cli [--polls 2000] [--rounds 3]
"""

import argparse
import asyncio
import os
import statistics
import subprocess
import sys
import time

STATION = 7
FIRST_REGISTER = 0x0028  # the eight channels' temperatures
CHANNELS = 8
LIMIT = 1.5

SERVER = r"""
import asyncio, sys
from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server.async_io import ModbusTcpServer

values = [0] * 0x0260
values[0x28:0x30] = [253, 250, 248, 247, 246, 245, 244, 243]
store = ModbusSlaveContext(hr=ModbusSequentialDataBlock(0, values), zero_mode=True)
context = ModbusServerContext(slaves={%d: store}, single=False)

async def serve():
    server = ModbusTcpServer(context, address=("127.0.0.1", 0), ignore_missing_slaves=True)
    task = asyncio.create_task(server.serve_forever())
    await server.serving
    print(server.server.sockets[0].getsockname()[1], flush=True)
    await task

asyncio.run(serve())
""" % STATION

PEER = r"""
import sys, time
from pymodbus.client import ModbusTcpClient
port, polls = int(sys.argv[1]), int(sys.argv[2])
client = ModbusTcpClient("127.0.0.1", port=port)
client.connect()
start = time.perf_counter()
for _ in range(polls):
    reply = client.read_holding_registers(%d, %d, slave=%d)
    if reply.isError():
        sys.exit(1)
print((time.perf_counter() - start) / polls * 1000.0)
client.close()
""" % (FIRST_REGISTER, CHANNELS, STATION)


def timed(command):
    """Runs a process to its end: (wall ms, its standard output)."""
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    wall = (time.perf_counter() - start) * 1000.0
    if done.returncode != 0:
        sys.exit(f"{command[0]} failed ({done.returncode}): {done.stderr.strip()}")
    return wall, done.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True, help="the vx16t-cli to measure")
    parser.add_argument("--polls", type=int, default=2000)
    parser.add_argument("--rounds", type=int, default=3)
    options = parser.parse_args()

    server = subprocess.Popen([sys.executable, "-c", SERVER], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)
    try:
        port = int(server.stdout.readline())
        gateway = f"mbtcp://127.0.0.1:{port}"

        def ours(polls, *extra):
            return timed([options.cli, "--port", gateway, "--station", str(STATION), *extra,
                          "watch", "--interval", "0", "--count", str(polls)])[0]

        peer_poll, peer_process, our_process, our_poll, our_poll_fast = [], [], [], [], []
        for _ in range(options.rounds):
            wall, out = timed([sys.executable, "-c", PEER, str(port), str(options.polls)])
            peer_poll.append(float(out))
            peer_process.append(wall)
            one = ours(1)
            whole = ours(options.polls)
            our_process.append(whole)
            our_poll.append((whole - one) / (options.polls - 1))
            one_fast = ours(1, "--baud", "115200")
            our_poll_fast.append((ours(options.polls, "--baud", "115200") - one_fast) /
                                 (options.polls - 1))

        rows = [
            ("per poll", statistics.median(our_poll), statistics.median(peer_poll), "ms"),
            ("per poll, --baud 115200", statistics.median(our_poll_fast),
             statistics.median(peer_poll), "ms"),
            (f"{options.polls} polls, whole process", statistics.median(our_process),
             statistics.median(peer_process), "ms"),
        ]
        print(f"watch --interval 0 through {gateway} against the pymodbus client, "
              f"{options.rounds} rounds of {options.polls} polls, medians")
        within = True
        for what, mine, theirs, unit in rows:
            ratio = mine / theirs
            within = within and ratio <= LIMIT
            print(f"  {what:34} vx16t-cli {mine:9.3f} {unit}  pymodbus {theirs:9.3f} {unit}  "
                  f"ratio {ratio:5.2f} (limit {LIMIT})")
        print(f"within the limit: {'yes' if within else 'NO'}")
        return 0 if within else 1
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    sys.exit(main())
