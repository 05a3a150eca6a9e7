#pragma once
// The serial library layer: the sio_* calls that the port object relies on, with the arguments
// and results it expects. Ports are identified by their number (port n is COMn).
// QtSioLibrary serves them over QSerialPort; tests put a fake in its place.

#include <cstdint>
#include <functional>

namespace vx16t {

// Results of the calls below 0. A lost port (adapter unplugged, peer gone) keeps answering
// kSioPortLost to sio_read and sio_write until sio_close.
inline constexpr std::int32_t kSioOk = 0;
inline constexpr std::int32_t kSioBadPort = -1;  // no such port, or not open
inline constexpr std::int32_t kSioFailed = -2;   // the device refused the call or its setting
inline constexpr std::int32_t kSioBadParam = -3; // a code or mode word the library does not know
inline constexpr std::int32_t kSioWriteTimeout = -4; // the write did not finish within its time-out
inline constexpr std::int32_t kSioPortLost = -5;
inline constexpr std::int32_t kSioBusy = -6; // sio_open: another program holds the port
inline constexpr std::int32_t kSioUnreachable =
    -7; // sio_open: a network line's gateway did not answer

// What sio_flush drops.
inline constexpr std::int32_t kSioFlushInput = 0;
inline constexpr std::int32_t kSioFlushOutput = 1;
inline constexpr std::int32_t kSioFlushBoth = 2;

class SioLibrary {
public:
    virtual ~SioLibrary() = default;

    // 0 when opened; kSioBusy when another program holds the port.
    virtual std::int32_t sio_open(std::int32_t port) = 0;
    virtual std::int32_t sio_close(std::int32_t port) = 0; // harmless on a port not open
    // Line rate code and mode word (parity | data bits | stop bits); 0 on success.
    virtual std::int32_t sio_ioctl(std::int32_t port, std::int32_t baudCode, std::int32_t mode) = 0;
    virtual std::int32_t sio_flowctrl(std::int32_t port, std::int32_t mode) = 0; // 0 on success
    virtual std::int32_t sio_DTR(std::int32_t port, std::int32_t state) = 0;     // 0 on success
    virtual std::int32_t sio_RTS(std::int32_t port, std::int32_t state) = 0;     // 0 on success
    // Writes within the total write time-out; the number of bytes written, or below 0 on failure.
    virtual std::int32_t sio_write(std::int32_t port, const char* data, std::int32_t len) = 0;
    // Copies what has arrived, at most len bytes, without waiting; their number, 0 or less for
    // none.
    virtual std::int32_t sio_read(std::int32_t port, char* buffer, std::int32_t len) = 0;
    // Drops received bytes (func 0), bytes not yet sent (1) or both (2), at every level down to
    // the driver; 0 on success.
    virtual std::int32_t sio_flush(std::int32_t port, std::int32_t func) = 0;
    virtual std::int32_t sio_getbaud(std::int32_t port) = 0; // bits per second
    virtual std::int32_t sio_GetWriteTimeouts(std::int32_t port, std::int32_t& totalMs) = 0;
    virtual std::int32_t sio_SetWriteTimeouts(std::int32_t port, std::int32_t totalMs) = 0;

    // Not a call of the vendor's library: whether the open port is a network line (a gateway
    // with line settings of its own, which the sio_ioctl settings do not reach).
    virtual bool isNetworkLine(std::int32_t port) const
    {
        (void)port;
        return false;
    }
    // Not a call of the vendor's library either: whether bytes on the open port take their time
    // on a wire (a serial device), or come at once however the rate (a pseudo-terminal, a
    // network line).
    virtual bool lineHasWireTime(std::int32_t port) const
    {
        (void)port;
        return true;
    }
    // Not a call of the vendor's library either: `arrived` runs whenever bytes reach the open
    // port, as soon as the event loop sees them, until the port closes or another call replaces
    // it (empty: none). A library that cannot tell does nothing; the reader's polls find the
    // bytes all the same.
    virtual void watchInput(std::int32_t port, std::function<void()> arrived)
    {
        (void)port;
        (void)arrived;
    }
};

} // namespace vx16t
