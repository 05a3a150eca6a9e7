/*
 * Finds the device that a port number opens by asking three layers in turn: the [Ports] entries,
 * the numbers handed out beyond the defaults, and the platform's own default. Each copy of a map
 * has its own entries, but the handed-out numbers sit behind a shared pointer, so a list set
 * through one copy is seen by the others.
 */
#include "serial/portmap.h"

#include "serial/portmap_defaults.h"
#include "serial/portname.h"
#include "serial/settingsfile.h"

#include <QScopeGuard>
#include <QSettings>

namespace vx16t {

PortMap PortMap::fromSettings(QSettings& file)
{
    PortMap map;
    file.beginGroup(QString::fromLatin1(settings::kPortsSection));
    const auto leave = qScopeGuard([&file] { file.endGroup(); });
    const QStringList keys = file.childKeys();
    for (const QString& key : keys) {
        // Keys that are not port names are skipped. A blank value is kept as an empty device,
        // which hides the number's default.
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
    const auto listed = m_listed->constFind(port);
    if (listed != m_listed->cend())
        return *listed;
    return defaultPortDevice(port);
}

QMap<int, QString> PortMap::entries() const
{
    QMap<int, QString> sorted;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        sorted.insert(it.key(), it.value());
    return sorted;
}

void PortMap::setListedDevices(const QHash<int, QString>& listed) const
{
    *m_listed = listed;
}

QHash<int, QString> PortMap::listedDevices() const
{
    return *m_listed;
}

} // namespace vx16t
