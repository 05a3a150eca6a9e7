/*
 * Describes the serial devices present as a list of strings and, on each timer tick, compares a
 * fresh list with the last one, emitting changed() when they differ.
 */
#include "serial/portwatcher.h"

#include <QDir>
#include <QFileInfo>

namespace vx16t {

PortWatcher::PortWatcher(PortListSources sources, QObject* parent,
                         std::chrono::milliseconds interval)
    : QObject(parent), m_sources(std::move(sources))
{
    // Taken before the timer starts, so ports already present do not count as a change.
    m_last = snapshot();
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &PortWatcher::poll);
    m_timer.start();
}

QStringList PortWatcher::snapshot() const
{
    QStringList seen;
    const QDir byId(m_sources.byIdDir);
    // System keeps dangling links listed; their canonical path is empty, so the entry changes when
    // the device goes or returns.
    const QStringList links =
        byId.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : links)
        seen << name + QStringLiteral(" -> ") + QFileInfo(byId.filePath(name)).canonicalFilePath();
    // The names under which the kernel creates serial devices (ttyUSB0, ttyACM0, ttyS0, rfcomm0).
    const QStringList devices =
        QDir(m_sources.devDir)
            .entryList({QStringLiteral("tty*"), QStringLiteral("rfcomm*")},
                       QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : devices)
        seen << QStringLiteral("dev ") + name;
    const QMap<int, QString> entries = m_sources.map.entries();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (!it.value().isEmpty())
            seen << it.value() + QStringLiteral(" -> ") + QFileInfo(it.value()).canonicalFilePath();
    }
    return seen;
}

void PortWatcher::poll()
{
    QStringList now = snapshot();
    if (now == m_last)
        return;
    // Stored before the signal, so a poll run from a slot's nested event loop does not report the
    // same change twice.
    m_last = std::move(now);
    emit changed();
}

} // namespace vx16t
