#pragma once
// The trend's polls over a port object's line: each poll is the read of the eight temperatures,
// queued on the line's LineQueue among the other clients' requests and ended at the reply's
// expected length. The source stops when the port is closed or lost.

#include "serial/LineQueue.h"
#include "trend/TrendSource.h"

#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>

namespace vx16t {

class LinePollSource final : public TrendSource {
    Q_OBJECT
public:
    // The queue is borrowed; once it is gone the source is stopped (PortClosed) and polls no
    // more. The queue tells when its port is closed or lost.
    explicit LinePollSource(LineQueue& line, QObject* parent = nullptr);
    ~LinePollSource() override;

    // The station polled from the next poll on; 0..247.
    void setStation(std::uint8_t station) { m_station = station; }
    std::uint8_t station() const { return m_station; }

    // While `taken` says so, someone else has the line (the port scan): polls are refused like
    // those on a closed port. Empty: never.
    void setLineTaken(std::function<bool()> taken) { m_lineTaken = std::move(taken); }

    // With the port closed (or gone, or taken): stopped(PortClosed) instead of a result.
    void requestPoll() override;
    // Always withdraws: a read still on the line is let run out and its reply dropped.
    bool cancelPoll() override;

private:
    void onDone(const Bytes& request, const LineQueue::Reply& reply, bool& verdict);
    void stop(TrendStopReason reason);

    QPointer<LineQueue> m_line;
    std::uint8_t m_station = 1;
    std::function<bool()> m_lineTaken;
    // The pending read's tie to the queue: deleting it withdraws the read (LineQueue::Request).
    std::unique_ptr<QObject> m_ticket;
};

} // namespace vx16t
