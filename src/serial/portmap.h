#pragma once
// Which device is behind port number n (COMn). Windows: \\.\COMn. Linux: COM1-16 /dev/ttyUSB0-15,
// COM17-32 /dev/ttyACM0-15, COM33-64 /dev/ttyS0-31. A [Ports] entry of the settings file
// ("COM5=/dev/ttyUSB3") always wins; tests give their own entries.

#include <QHash>
#include <QString>

namespace vx16t {

class PortMap {
public:
    PortMap() = default;                          // the system's defaults only
    static PortMap fromSettings();                // defaults plus [Ports] of the settings file
    void setDevice(int port, const QString& dev); // an entry that wins over the defaults
    QString device(int port) const;               // empty when port n has no device here
private:
    QHash<int, QString> m_entries;
};

} // namespace vx16t
