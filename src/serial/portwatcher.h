#pragma once
// Notices ports coming and going while the tool runs: polls, once a second, the names in the
// by-id directory with the devices they reach (none for a link whose device went), the serial
// device names in /dev and whether each [Ports] device exists. A directory listing is cheap and
// opens nothing, so the poll costs next to nothing at idle; the port list itself (which probes each
// device) is made again only after a change.

#include "serial/portlist.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <chrono>

namespace vx16t {

class PortWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kPollInterval{1000};

    explicit PortWatcher(PortListSources sources, QObject* parent = nullptr,
                         std::chrono::milliseconds interval = kPollInterval);

    // What the poll compares: equal lists mean nothing came or went.
    QStringList snapshot() const;

signals:
    // A device, a by-id link or a [Ports] device appeared or vanished since the last poll.
    void changed();

private:
    void poll();

    PortListSources m_sources;
    QTimer m_timer;
    QStringList m_last;
};

} // namespace vx16t
