#pragma once
// Which device is behind port number n (COMn). Windows: \\.\COMn. Linux: COM1-16 /dev/ttyUSB0-15,
// COM17-32 /dev/ttyACM0-15, COM33-64 /dev/ttyS0-31. A [Ports] entry of the settings file
// ("COM5=/dev/ttyUSB3") always wins; tests give their own entries. Between the two come the
// numbers that the port list gave to devices outside the defaults (COM65 on, see portlist.h).

#include <QHash>
#include <QMap>
#include <QSettings>
#include <QString>
#include <memory>

namespace vx16t {

class PortMap {
public:
    PortMap() = default; // the system's defaults only
    // The defaults plus [Ports] of a settings file.
    static PortMap fromSettings(QSettings& file);
    void setDevice(int port, const QString& dev); // an entry that wins over the defaults
    QString device(int port) const;               // empty when port n has no device here

    // The entries that win, by port number (empty device: the default is out of use).
    QMap<int, QString> entries() const;

    // Numbers the port list handed out beyond the defaults, with the path each one opens. Every
    // copy of one map shares them, so the serial library, given a copy at start, opens the
    // device that the window's list showed under that number.
    void setListedDevices(const QHash<int, QString>& listed) const;
    QHash<int, QString> listedDevices() const;

private:
    QHash<int, QString> m_entries;
    std::shared_ptr<QHash<int, QString>> m_listed = std::make_shared<QHash<int, QString>>();
};

} // namespace vx16t
