#!/usr/bin/python3
"""A Modbus RTU server that someone else wrote (pymodbus) holding the VX16-T's registers.

The tests put it on one end of a socat pair of pseudo-terminals, as a technician tests against a
Modbus slave simulator, and our programs on the other end. It answers at once: no wire time. It
serves holding registers 0x0000-0x025F at one station, and at station 0 as the module does, every
register readable and writable, so it holds whatever is written (the module's own range checks are
not its business). It prints
"ready" on standard output once the port is open, and runs until SIGTERM or SIGINT.

  modbus_module_server.py --port B --station 7 --baud 9600 \
      --registers 40=253,250,65531 --registers 30=7,5
sets registers 0x0028.. (decimal 40..) and 0x001E.. (30..), each value 0..65535.
"""

import argparse
import asyncio
import signal
import sys

from pymodbus.datastore import (
    ModbusSequentialDataBlock,
    ModbusServerContext,
    ModbusSlaveContext,
)
from pymodbus.framer.rtu_framer import ModbusRtuFramer
from pymodbus.server.async_io import ModbusSerialServer

# The last of the module's registers is the type of CH8 at 0x0258 + 7.
REGISTER_COUNT = 0x0260


def register_run(text):
    """ "40=253,250" -> (40, [253, 250])."""
    start, _, values = text.partition("=")
    run = (int(start, 0), [int(value, 0) for value in values.split(",") if value])
    if run[0] < 0 or run[0] + len(run[1]) > REGISTER_COUNT:
        raise argparse.ArgumentTypeError(f"registers outside 0..{REGISTER_COUNT - 1}: {text}")
    if any(not 0 <= value <= 0xFFFF for value in run[1]):
        raise argparse.ArgumentTypeError(f"a value outside 0..65535: {text}")
    return run


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", required=True, help="the pseudo-terminal to serve")
    parser.add_argument("--station", type=int, default=1)
    parser.add_argument("--baud", type=int, default=9600)
    parser.add_argument("--registers", type=register_run, action="append", default=[])
    options = parser.parse_args()

    values = [0] * REGISTER_COUNT
    for start, run in options.registers:
        values[start : start + len(run)] = run
    # zero_mode: register n is the block's n, not n + 1 as pymodbus counts by default.
    store = ModbusSlaveContext(hr=ModbusSequentialDataBlock(0, values), zero_mode=True)
    # The module answers a read at station 0 as its own (the port scan's probe); pymodbus takes 0
    # as one more station while broadcasts are off.
    context = ModbusServerContext(slaves={options.station: store, 0: store}, single=False)

    async def serve():
        server = ModbusSerialServer(
            context,
            framer=ModbusRtuFramer,
            port=options.port,
            baudrate=options.baud,
            bytesize=8,
            parity="N",
            stopbits=1,
            # A module on a serial line says nothing when another station is asked; pymodbus
            # would answer for it with a gateway exception (0B) instead.
            ignore_missing_slaves=True,
        )
        await server.start()
        if server.transport is None:
            print(f"cannot open {options.port}", file=sys.stderr, flush=True)
            sys.exit(1)
        stop = asyncio.Event()
        loop = asyncio.get_running_loop()
        for number in (signal.SIGTERM, signal.SIGINT):
            loop.add_signal_handler(number, stop.set)
        print("ready", flush=True)
        await stop.wait()
        await server.shutdown()

    asyncio.run(serve())


if __name__ == "__main__":
    main()
