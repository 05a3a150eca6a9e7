"""A bus scan with the pymodbus client, as a peer to vx16t-cli scan-bus: each station of a range
is asked once for its identifier register (holding register 0x0021), with the given reply time-out
and no retries. Prints the stations that answered and the scan's wall time.

    /usr/bin/python3 pymodbus_scan.py DEVICE BAUD TIMEOUT_MS FIRST LAST
"""
import logging
import sys
import time

from pymodbus.client import ModbusSerialClient
from pymodbus.framer.rtu_framer import ModbusRtuFramer

IDENTIFIER_REGISTER = 0x0021


def main():
    device, baud, timeout_ms, first, last = sys.argv[1:6]
    logging.disable(logging.CRITICAL)
    client = ModbusSerialClient(port=device, framer=ModbusRtuFramer, baudrate=int(baud),
                                bytesize=8, parity="N", stopbits=1,
                                timeout=int(timeout_ms) / 1000.0, retries=0,
                                retry_on_empty=False)
    # pymodbus 3.0 keeps the time-out in whole seconds (int(timeout)): 4 ms would become 0, a
    # read that never waits. The client reads it from here when it opens the port and waits.
    client.params.timeout = int(timeout_ms) / 1000.0
    if not client.connect():
        print("cannot open", device, file=sys.stderr)
        return 1
    found = []
    start = time.monotonic()
    for station in range(int(first), int(last) + 1):
        try:
            reply = client.read_holding_registers(IDENTIFIER_REGISTER, 1, slave=station)
        except Exception:  # a time-out is how a silent station shows
            continue
        if reply is not None and not reply.isError():
            found.append(station)
    took = time.monotonic() - start
    client.close()
    print("found", ",".join(str(s) for s in found))
    print("seconds %.3f" % took)
    return 0


if __name__ == "__main__":
    sys.exit(main())
