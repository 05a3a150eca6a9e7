#include "portmap.h"

#include "portmap_defaults.h"

#include <QSettings>

namespace vx16t {

PortMap PortMap::fromSettings()
{
    PortMap map;
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("vx16t"),
                       QStringLiteral("vx16t"));
    settings.beginGroup(QStringLiteral("Ports"));
    const QStringList keys = settings.childKeys();
    for (const QString& key : keys) {
        if (!key.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const int port = key.mid(3).toInt(&ok);
        if (ok && port > 0)
            map.setDevice(port, settings.value(key).toString().trimmed());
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
