#pragma once
// Opening a serial device for reading and writing. On Windows the serial library's open waits in
// the driver for its first wait for received bytes to begin, which some drivers never let go of
// (Wine's COM port on a serial device without a UART behind it, /dev/ttyS0 as COM1): there the
// open runs on a thread of its own and is given up after kSerialOpenTimeoutMs, so that neither
// the window nor the command line hangs. Elsewhere it is the library's own open.

#include <QSerialPort>
#include <QString>
#include <memory>

namespace vx16t {

inline constexpr int kSerialOpenTimeoutMs = 3000;

struct SerialOpened {
    std::unique_ptr<QSerialPort> port; // open, owned by the calling thread; empty on failure
    QSerialPort::SerialPortError error = QSerialPort::NoError;
    QString errorString;
};

// The port opened under its name (a path as it is, a bare name looked up under /dev). On failure
// the library's error and text; TimeoutError for an open the driver never finished.
SerialOpened openSerialPort(const QString& name);

} // namespace vx16t
