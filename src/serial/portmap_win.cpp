#include "portmap_defaults.h"

namespace vx16t {

QString defaultPortDevice(int port)
{
    // The device namespace form also reaches COM10 and above.
    return port > 0 ? QStringLiteral("\\\\.\\COM%1").arg(port) : QString();
}

} // namespace vx16t
