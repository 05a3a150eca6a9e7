#include "portmap_defaults.h"

namespace vx16t {

namespace {

struct DeviceRange {
    int firstPort;
    int count;
    const char* prefix;
};

// COM1-16 USB adapters, COM17-32 USB modems (CDC ACM), COM33-64 on-board UARTs.
constexpr DeviceRange kRanges[] = {
    {1, 16, "/dev/ttyUSB"},
    {17, 16, "/dev/ttyACM"},
    {33, 32, "/dev/ttyS"},
};

} // namespace

QString defaultPortDevice(int port)
{
    for (const DeviceRange& range : kRanges) {
        if (port >= range.firstPort && port < range.firstPort + range.count)
            return QLatin1String(range.prefix) + QString::number(port - range.firstPort);
    }
    return {};
}

} // namespace vx16t
