#include "portmap.h"

#include "portmap_defaults.h"
#include "portname.h"
#include "settingsfile.h"

#include <QSettings>

namespace vx16t {

PortMap PortMap::fromSettings()
{
    PortMap map;
    QSettings file = settings::Open(QString::fromLatin1(settings::kDesktopTool));
    file.beginGroup(QString::fromLatin1(settings::kPortsSection));
    const QStringList keys = file.childKeys();
    for (const QString& key : keys) {
        if (const auto port = ParsePortName(key))
            map.setDevice(*port, file.value(key).toString().trimmed());
    }
    return map;
}

void PortMap::setDevice(int port, const QString& dev)
{
    m_entries.insert(port, dev);
}

QString PortMap::device(int port) const
{
    // An entry wins even when empty: it takes a default device out of use.
    const auto entry = m_entries.constFind(port);
    if (entry != m_entries.cend())
        return *entry;
    return defaultPortDevice(port);
}

} // namespace vx16t
