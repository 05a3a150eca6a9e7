#pragma once
// What the trend window polls: one read of the eight temperature registers at a time. The window
// asks with requestPoll() and waits for pollResult() before it asks again; the source says with
// stopped() that it can poll no more (its port closed or was lost).

#include "trend/TrendStore.h"

#include <QObject>

namespace vx16t {

enum class TrendStopReason : std::uint8_t {
    PortClosed, // the port was closed on purpose
    PortLost,   // the port went away (adapter unplugged, peer gone)
};

class TrendSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts one read of the temperatures. Answers once with pollResult(), stamped with the time
    // of the read; may answer from within this call or later. No other call comes while a read
    // is pending.
    virtual void requestPoll() = 0;
    // Withdraws the pending read if it is not on the line yet: true when it was withdrawn and
    // will not be answered; false when it is still answered.
    virtual bool cancelPoll() { return false; }

signals:
    void pollResult(const vx16t::PollResult& result);
    // The pending read went out on the line (a source that has no line need not say so): its
    // reply is at least the line's time away.
    void pollWritten();
    void stopped(vx16t::TrendStopReason reason);
};

} // namespace vx16t
