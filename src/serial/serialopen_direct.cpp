#include "serial/serialopen.h"

namespace vx16t {

// The library's open returns, whatever the device: no thread is needed.
SerialOpened openSerialPort(const QString& name)
{
    SerialOpened opened;
    opened.port = std::make_unique<QSerialPort>();
    opened.port->setPortName(name);
    if (!opened.port->open(QIODevice::ReadWrite)) {
        opened.error = opened.port->error();
        opened.errorString = opened.port->errorString();
        opened.port.reset();
    }
    return opened;
}

} // namespace vx16t
