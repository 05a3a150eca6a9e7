#pragma once
// The line's request queue: one request on the line at a time, for every client of one port
// object. Requests are written in the order submitted; each one's reply, its silence or its
// cancellation goes to that request's own callback and to no one else's. Bytes that belong to
// no request on the line are reported as stray and never handed to a client.
//
// A request is framed one of two ways:
//   - QuietGap: the reply ends where the port object's quiet gap ends a reception (OnComm); the
//     bytes are taken `settle` after the latest such end, so that a reply in two parts closer
//     together than that is taken whole.
//   - ExpectedLength: the reply ends as soon as it holds the bytes the request asks for (the
//     exception reply's 5 once its function byte shows the exception bit); while such a request
//     is out, bytes are taken as they come (cComm::SetPromptInput), not only on poll ticks.
// Between requests a serial line keeps 3.5 characters of silence, a network line none
// (SilenceBeforeWrite); after a request that got no reply, a stale one, or one its client found
// bad, it must have been quiet for that request's reply time-out before the next one is written.
// A reply is Stale only while such a request may still be answered, on a line with wire time, and
// complete sooner than the line could carry it (IsStaleReply); otherwise a peer that answers at
// once is heard.
// A module that answers late: while a request may still be answered, a reply that passes its
// checks is handed over only once the line stays quiet after it for as long as the oldest such
// request has been out (LineStep::confirmingQuiet, at most kLatestConfirmed time-outs); bytes
// then make it Doubtful. Those bytes, or bytes in the quiet after a failure, prove the module
// late: from then every request waits at least TimeoutCoveringLateness (moduleLate tells it).

#include "protocol/frame.h"
#include "protocol/linetiming.h"
#include "serial/cComm.h"
#include "serial/ticks.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

namespace vx16t {

class LineQueue : public QObject {
    Q_OBJECT
public:
    enum class Framing : std::uint8_t { QuietGap, ExpectedLength };

    enum class Outcome : std::uint8_t {
        Reply,      // bytes came: the client judges them
        NoReply,    // nothing came within the reply time-out
        Stale,      // an older request's reply: complete sooner than this one could be answered
        Doubtful,   // a reply followed by more bytes while an older request might be answered
        NotSent,    // the write failed
        PortClosed, // the port was closed or lost before the request was done
        Cancelled,  // the queue stood aside for someone else before the request was done
    };

    struct Reply {
        Outcome outcome = Outcome::Cancelled;
        Bytes bytes;          // Reply and Stale: every byte collected since the write
        bool written = false; // whether the frame went out (false: never reached the line)
    };

    struct Request {
        Bytes frame;
        Framing framing = Framing::QuietGap;
        std::chrono::milliseconds settle{0}; // QuietGap only
        // Called just after the frame is written, with whether the write succeeded.
        std::function<void(bool written)> sent;
        // Called once when the request is done. For Outcome::Reply it returns whether the reply
        // passed the client's check; false starts the quiet time. Ignored for other outcomes.
        std::function<bool(const Reply&)> done;
        // Once this object is gone its request is dropped without calls; null: no such tie.
        QPointer<QObject> client;
    };

    // No Modbus RTU frame is longer: a reception that grows past it is no reply.
    static constexpr std::size_t kMaxFrameBytes = 256;
    // Stray bytes that keep coming without a pause are reported in pieces of at most this size.
    static constexpr std::size_t kStrayPieceBytes = 1024;
    // How many reply time-outs late a module may be and still have its replies told from the
    // next request's by the quiet after them.
    static constexpr int kLatestConfirmed = 4;

    // The port object, the tick counter and the port object's poll timer are borrowed and must
    // outlive the queue. Create it after cComm::InitObject, so that its look at the port object's
    // store follows the port object's poll on the same tick.
    LineQueue(cComm& comm, TickCounter& ticks, QTimer* pollTimer, QObject* parent = nullptr);
    ~LineQueue() override;

    // Queues a request; it is written at once when the line is free and has been silent long
    // enough, otherwise after the requests before it. Ends standing aside.
    void submit(Request request);
    // Someone else (the port scan) takes the port: every request ends Cancelled and the queue
    // leaves the port object's store alone until the next submit.
    void standAside();

    // The port under the queue: open, closed on purpose, or lost (gone by itself) since it was
    // last open. Clients ask the queue, not the port object.
    enum class PortCondition : std::uint8_t { Open, Closed, Lost };
    PortCondition portCondition() const;

    bool busy() const { return m_current.has_value(); }
    std::size_t waiting() const { return m_waiting.size(); }

    // How long a request may take from its write to the end of its reply, at `baud`
    // (QueueReplyTimeout): noticed after one poll, and for QuietGap after the port object's quiet
    // gap too. 9600 baud, 8 + 7 bytes, QuietGap: 669 ms; ExpectedLength: 569 ms.
    static std::chrono::milliseconds ReplyTimeout(ByteView frame, Framing framing,
                                                  std::int32_t baud);

signals:
    // Bytes that belong to no request on the line: after a time-out or a failed check, between
    // requests, or still waiting when the next request is written.
    void strayBytes(const vx16t::Bytes& bytes);
    // The module was seen answering `beyond` after its reply time-out: from now every request
    // waits at least `timeout`.
    void moduleLate(std::chrono::milliseconds beyond, std::chrono::milliseconds timeout);
    // The open port ended: closed on purpose or lost. After the requests it cut short are done.
    void portEnded(vx16t::LineQueue::PortCondition state);

private:
    enum class State : std::uint8_t { Idle, Gate, AwaitingReply, Settling, Confirming, Finishing };

    void afterPoll();
    void onComm();
    void drain();
    void pump();
    void openGate();
    void write();
    void onDeadline();
    void onSettled();
    void onConfirmed();
    void provedLate(std::chrono::microseconds late);
    void complete();
    void finish(Reply reply);
    void reportStray();
    void onPortLost();
    void onPortEnded(PortCondition state);
    void setPromptInput(bool on);
    std::uint32_t elapsedSince(std::uint32_t tick);

    cComm& m_comm;
    TickCounter& m_ticks;
    QTimer m_gate;     // waits out the silence before a write
    QTimer m_deadline; // the reply time-out
    QTimer m_settle;   // QuietGap: the wait after a reception's end
    QTimer m_confirm;  // the quiet that proves a reply its request's own

    State m_state = State::Idle;
    bool m_standingAside = false;
    struct Pending {
        Request request;
        bool tied = false; // submitted with a client: dropped once the client is gone
        bool clientGone() const { return tied && !request.client; }
    };
    std::deque<Pending> m_waiting;
    std::optional<Pending> m_current;

    Bytes m_rx; // bytes taken from the port object's store since the last write or report
    bool m_everReceived = false;
    bool m_portLost = false; // the port went away by itself and has not been closed since
    std::uint32_t m_lastRxTick = 0;
    std::chrono::steady_clock::time_point m_lastRxAt; // m_lastRxTick to the microsecond
    std::uint32_t m_writeTick = 0;
    std::int32_t m_rate = 0;
    std::chrono::milliseconds m_timeout{0};
    bool m_extended = false; // the deadline has been moved once for a reception under way
    // Quiet time after a failure: no write until the line has been quiet this long since the
    // failure and since the last byte.
    std::chrono::milliseconds m_quiet{0};
    std::uint32_t m_quietFromTick = 0;
    LineStep m_step;
    std::chrono::steady_clock::time_point m_writeAt; // m_writeTick on the steady clock
    std::chrono::milliseconds m_lateTimeout{0};      // covers the lateness seen; 0: none
    Bytes m_held;                                    // Confirming: the reply waiting for its quiet
};

} // namespace vx16t
