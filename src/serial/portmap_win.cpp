#include "serial/portmap_defaults.h"

namespace vx16t {

QString defaultPortDevice(int port)
{
    // The device namespace form also reaches COM10 and above.
    return port > 0 ? QStringLiteral("\\\\.\\COM%1").arg(port) : QString();
}

int defaultPortNumber(const QString& device)
{
    const QStringView name = QStringView(device).startsWith(u"\\\\.\\") ? QStringView(device).mid(4)
                                                                        : QStringView(device);
    if (!name.startsWith(u"COM", Qt::CaseInsensitive))
        return 0;
    bool ok = false;
    const int port = name.mid(3).toInt(&ok);
    return ok && port > 0 ? port : 0;
}

// Windows names every port COMn itself; numbers it does not use are free from here on.
int firstNumberBeyondDefaults()
{
    return 257;
}

} // namespace vx16t
