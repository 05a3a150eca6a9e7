/*
 * Converts between port numbers and device paths from one table of ranges, so that both directions
 * agree.
 */
#include "serial/portmap_defaults.h"

#include <iterator>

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

// Port 18 lies in the range that starts at 17, so it gives /dev/ttyACM1; a number in no range
// gives an empty string.
QString defaultPortDevice(int port)
{
    for (const DeviceRange& range : kRanges) {
        if (port >= range.firstPort && port < range.firstPort + range.count)
            return QLatin1String(range.prefix) + QString::number(port - range.firstPort);
    }
    return {};
}

int defaultPortNumber(const QString& device)
{
    for (const DeviceRange& range : kRanges) {
        const QLatin1String prefix(range.prefix);
        if (!device.startsWith(prefix))
            continue;
        const QStringView digits = QStringView(device).mid(prefix.size());
        bool ok = !digits.isEmpty() && digits.front() != u'+' && digits.front() != u'-';
        const int index = ok ? digits.toInt(&ok) : 0;
        // Writing the index back refuses leading zeros: ttyUSB3 gives 1 + 3 = 4, while ttyUSB03
        // also parses as 3 but is another name.
        if (ok && index >= 0 && index < range.count && QString::number(index) == digits)
            return range.firstPort + index;
    }
    return 0;
}

int firstNumberBeyondDefaults()
{
    // Relies on the last row having the highest numbers.
    const DeviceRange& last = kRanges[std::size(kRanges) - 1];
    return last.firstPort + last.count; // 33 + 32 = 65
}

} // namespace vx16t
