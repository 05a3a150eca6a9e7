#include "serial/LineQueue.h"

#include "linelog/linelog.h"
#include "protocol/modbus.h"
#include "protocol/rtu.h"
#include "serial/Global.h"

#include <algorithm>
#include <thread>

namespace vx16t {

namespace {

using std::chrono::milliseconds;

// The frame log's entry for how a request ended, `took` after its write.
void logEnd(const LineQueue::Reply& reply, std::chrono::microseconds took, ByteView request)
{
    if (!lcLine().isDebugEnabled())
        return;
    const QString since = LineLogSpan(took);
    switch (reply.outcome) {
    case LineQueue::Outcome::Reply:
        VX16T_LINE_LOG << "reply" << since << LineLogFrame(reply.bytes);
        break;
    case LineQueue::Outcome::NoReply:
        VX16T_LINE_LOG << "time-out" << since << "no reply";
        break;
    case LineQueue::Outcome::Stale:
        VX16T_LINE_LOG << "stale reply" << since << LineLogFrame(reply.bytes)
                       << "sooner than this request could be answered";
        break;
    case LineQueue::Outcome::Doubtful:
        VX16T_LINE_LOG << "doubtful reply" << since << LineLogFrame(reply.bytes)
                       << "more came after it";
        break;
    case LineQueue::Outcome::NotSent:
        VX16T_LINE_LOG << "request not written" << LineLogFrame(request);
        break;
    case LineQueue::Outcome::PortClosed:
        if (reply.written)
            VX16T_LINE_LOG << "port closed" << since;
        else
            VX16T_LINE_LOG << "port closed, request not written" << LineLogFrame(request);
        break;
    case LineQueue::Outcome::Cancelled:
        VX16T_LINE_LOG << "cancelled" << LineLogFrame(request);
        break;
    }
}

// The end of the silence before a write that is slept, not left to a timer: short enough not to
// hold up the window, long enough to cover a timer that fires late.
constexpr std::chrono::microseconds kSleptSilence{2000};

} // namespace

LineQueue::LineQueue(cComm& comm, TickCounter& ticks, QTimer* pollTimer, QObject* parent)
    : QObject(parent), m_comm(comm), m_ticks(ticks)
{
    for (QTimer* timer : {&m_gate, &m_deadline, &m_settle, &m_confirm}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    connect(&m_gate, &QTimer::timeout, this, &LineQueue::openGate);
    connect(&m_deadline, &QTimer::timeout, this, &LineQueue::onDeadline);
    connect(&m_settle, &QTimer::timeout, this, &LineQueue::onSettled);
    connect(&m_confirm, &QTimer::timeout, this, &LineQueue::onConfirmed);
    if (pollTimer)
        connect(pollTimer, &QTimer::timeout, this, &LineQueue::afterPoll);
    connect(&m_comm, &cComm::OnComm, this, &LineQueue::onComm);
    connect(&m_comm, &cComm::PortLost, this, [this] { onPortEnded(PortCondition::Lost); });
    connect(&m_comm, &cComm::PortClosed, this, [this] { onPortEnded(PortCondition::Closed); });
    connect(&m_comm, &cComm::InputPolled, this, &LineQueue::afterPoll);
}

LineQueue::~LineQueue()
{
    // No callbacks from here: the clients may be half gone themselves.
    m_gate.stop();
    m_deadline.stop();
    m_settle.stop();
    m_confirm.stop();
    setPromptInput(false);
}

void LineQueue::setPromptInput(bool on)
{
    if (m_comm.PromptInput() != on)
        m_comm.SetPromptInput(on);
}

milliseconds LineQueue::ReplyTimeout(ByteView frame, Framing framing, std::int32_t baud)
{
    milliseconds notice = cComm::kPollInterval;
    if (framing == Framing::QuietGap)
        notice += milliseconds{cComm::kQuietGapMs};
    return QueueReplyTimeout(frame.size(), ExpectedReplyLength(frame), baud, notice);
}

void LineQueue::submit(Request request)
{
    if (m_standingAside) {
        // The port is ours again; whatever the other user left waiting is stray.
        m_standingAside = false;
        m_rx.clear();
        m_quiet = milliseconds{0};
    }
    const bool tied = !request.client.isNull();
    m_waiting.push_back({std::move(request), tied});
    pump();
}

void LineQueue::standAside()
{
    m_standingAside = true;
    setPromptInput(false);
    m_gate.stop();
    m_deadline.stop();
    m_settle.stop();
    m_confirm.stop();
    m_held.clear();
    std::deque<Pending> ended;
    if (m_current) {
        VX16T_LINE_LOG << "cancelled, the line is handed over"
                       << LineLogFrame(m_current->request.frame);
        ended.push_back(std::move(*m_current));
        m_current.reset();
    }
    const bool wasWritten = m_state == State::AwaitingReply || m_state == State::Settling ||
                            m_state == State::Confirming;
    for (Pending& p : m_waiting)
        ended.push_back(std::move(p));
    m_waiting.clear();
    m_state = State::Idle;
    m_rx.clear();
    m_quiet = milliseconds{0};
    bool first = true;
    for (Pending& p : ended) {
        if (!p.clientGone() && p.request.done)
            p.request.done(Reply{Outcome::Cancelled, {}, first && wasWritten});
        first = false;
    }
}

std::uint32_t LineQueue::elapsedSince(std::uint32_t tick)
{
    return m_ticks.now() - tick; // modulo 2^32
}

void LineQueue::drain()
{
    if (m_comm.DataLen() <= 0) // GetData of an empty store gives a byte that never came
        return;
    const Bytes got = m_comm.GetData();
    m_rx.insert(m_rx.end(), got.begin(), got.end());
    m_lastRxTick = m_ticks.now();
    m_lastRxAt = std::chrono::steady_clock::now();
    m_everReceived = true;
}

void LineQueue::afterPoll()
{
    if (m_standingAside)
        return;
    drain();
    const bool collecting = m_state == State::AwaitingReply || m_state == State::Settling;
    if (collecting && m_rx.size() > kMaxFrameBytes) {
        complete(); // a flood, not a reply: its check fails and the line must go quiet
        return;
    }
    if (m_state == State::Confirming && !m_rx.empty()) {
        onComm();
        return;
    }
    if (!collecting && m_rx.size() >= kStrayPieceBytes) {
        reportStray();
        return;
    }
    if (m_state == State::AwaitingReply && m_current->request.framing == Framing::ExpectedLength) {
        const std::size_t needed = ReplyLengthSoFar(m_current->request.frame, m_rx);
        if (needed > 0 && m_rx.size() >= needed)
            complete();
    }
}

void LineQueue::onComm()
{
    if (m_standingAside)
        return;
    drain();
    switch (m_state) {
    case State::AwaitingReply:
        if (m_current->request.framing == Framing::QuietGap) {
            m_deadline.stop();
            m_state = State::Settling;
            m_settle.start(m_current->request.settle);
        }
        break;
    case State::Settling:
        m_settle.start(m_current->request.settle); // a later part: taken together
        break;
    case State::Confirming: {
        if (m_rx.empty())
            break; // the end of the reply's own reception, noticed now
        // More came after the reply: it may be an older request's, and these bytes its own.
        m_confirm.stop();
        provedLate(std::chrono::duration_cast<std::chrono::microseconds>(m_lastRxAt - m_writeAt));
        Reply doubtful{Outcome::Doubtful, std::move(m_held), true};
        m_held.clear();
        finish(std::move(doubtful)); // the bytes after it stay in m_rx: stray, reported later
        break;
    }
    case State::Idle:
    case State::Gate:
        reportStray();
        break;
    case State::Finishing:
        break;
    }
}

LineQueue::PortCondition LineQueue::portCondition() const
{
    if (m_comm.PortOpen())
        return PortCondition::Open;
    return m_portLost ? PortCondition::Lost : PortCondition::Closed;
}

void LineQueue::onPortEnded(PortCondition state)
{
    m_portLost = state == PortCondition::Lost;
    QPointer<LineQueue> alive(this);
    onPortLost();
    if (alive) // a client's callback may have ended the queue's owner
        emit portEnded(state);
}

void LineQueue::onPortLost()
{
    if (m_standingAside || !m_current || m_state == State::Gate)
        return;
    finish(Reply{Outcome::PortClosed, {}, true});
}

void LineQueue::pump()
{
    if (m_state != State::Idle || m_standingAside)
        return;
    while (!m_waiting.empty() && m_waiting.front().clientGone())
        m_waiting.pop_front();
    if (m_waiting.empty())
        return;
    m_current = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_state = State::Gate;
    openGate();
}

void LineQueue::openGate()
{
    if (m_state != State::Gate)
        return;
    const std::int32_t rate = Global::BaudRateOfCode(m_comm.BaudCode());
    // The silence between frames is a time on the line, kept to the microsecond on the steady
    // clock from the moment the last byte was taken (it came no later): 9600 baud, 4010 us; none
    // on a network line, whose gateway keeps its own line's silence.
    const Carrier carrier = m_comm.NetworkLine() ? Carrier::Network : Carrier::SerialLine;
    std::chrono::microseconds silenceLeft{0};
    if (m_everReceived)
        silenceLeft = SilenceBeforeWrite(carrier, rate) -
                      std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - m_lastRxAt);
    std::int64_t remaining = 0;
    if (m_quiet.count() > 0) {
        // Quiet since the failure and since the last byte, whichever came later.
        const std::uint32_t sinceFailure = elapsedSince(m_quietFromTick);
        const std::uint32_t sinceByte = m_everReceived ? elapsedSince(m_lastRxTick) : sinceFailure;
        remaining = m_quiet.count() - std::min(sinceFailure, sinceByte);
    }
    // The timer waits whole milliseconds and may fire a millisecond late, which at 115200 baud
    // is more than half the silence: it waits only what lies beyond the silence's last
    // kSleptSilence, and that last stretch is slept here, to the microsecond.
    remaining = std::max<std::int64_t>(
        remaining, std::chrono::duration_cast<milliseconds>(silenceLeft - kSleptSilence).count());
    if (remaining > 0) {
        VX16T_LINE_LOG << "silence"
                       << LineLogSpan(std::chrono::duration_cast<std::chrono::microseconds>(
                              milliseconds{remaining}))
                       << "to wait before the request";
        m_gate.start(milliseconds{remaining});
        return;
    }
    if (silenceLeft.count() > 0)
        std::this_thread::sleep_for(silenceLeft);
    m_quiet = milliseconds{0};
    write();
}

void LineQueue::write()
{
    Request& request = m_current->request;
    if (m_current->clientGone()) {
        m_current.reset();
        m_state = State::Idle;
        pump();
        return;
    }
    if (!m_comm.PortOpen()) {
        finish(Reply{Outcome::PortClosed, {}, false});
        return;
    }
    // Nothing that waits now can be this request's reply: report it, then clear every level.
    drain();
    reportStray();
    m_comm.DiscardPending();

    m_rate = Global::BaudRateOfCode(m_comm.BaudCode());
    m_timeout = std::max(ReplyTimeout(request.frame, request.framing, m_rate), m_lateTimeout);
    m_extended = false;
    m_writeTick = m_ticks.now();
    m_writeAt = std::chrono::steady_clock::now();
    // A reply of known length is taken the moment it is complete, not at the next poll tick.
    setPromptInput(request.framing == Framing::ExpectedLength);
    const bool written = m_comm.SendData(request.frame);
    if (written)
        VX16T_LINE_LOG << "request" << LineLogFrame(request.frame);
    m_state = State::AwaitingReply;
    if (request.sent)
        request.sent(written);
    if (!written) {
        finish(Reply{Outcome::NotSent, {}, false});
        return;
    }
    m_deadline.start(m_timeout);
}

void LineQueue::onDeadline()
{
    if (m_state != State::AwaitingReply)
        return;
    drain();
    if (!m_comm.PortOpen()) {
        finish(Reply{Outcome::PortClosed, {}, true});
    } else if (m_rx.empty()) {
        finish(Reply{Outcome::NoReply, {}, true});
    } else if (!m_extended) {
        // A reception is under way: it gets one more time-out to end (a flood never does).
        m_extended = true;
        m_deadline.start(m_timeout);
    } else {
        complete();
    }
}

void LineQueue::onSettled()
{
    if (m_state != State::Settling)
        return;
    drain();
    complete();
}

void LineQueue::complete()
{
    // The last byte was taken at m_lastRxTick, at or after it came; a ms of tick truncation on
    // each side is allowed for, so that only a reply surely too early counts as stale.
    if (m_rx.empty()) {
        finish(Reply{Outcome::NoReply, {}, true});
        return;
    }
    ReplyTiming timing;
    timing.earlierMayAnswer = m_step.earlierMayAnswer();
    timing.lineHasWireTime = m_comm.LineHasWireTime();
    timing.took =
        std::chrono::milliseconds(static_cast<std::int64_t>(m_lastRxTick - m_writeTick) + 1);
    timing.requestBytes = m_current->request.frame.size();
    timing.replyBytes = m_rx.size();
    timing.baud = m_rate;
    if (IsStaleReply(timing)) {
        Reply reply{Outcome::Stale, std::move(m_rx), true};
        m_rx.clear();
        finish(std::move(reply));
        return;
    }
    const ReplyFault fault = CheckReply(m_current->request.frame, m_rx).fault;
    const bool passes = fault == ReplyFault::None || fault == ReplyFault::Exception;
    if (m_step.earlierMayAnswer() && passes) {
        // Were it an older request's reply, this one's own would come within the time the oldest
        // has been out: the reply waits for that quiet.
        const auto confirm = std::min<std::chrono::microseconds>(m_step.confirmingQuiet(m_lastRxAt),
                                                                 kLatestConfirmed * m_timeout);
        m_held = std::move(m_rx);
        m_rx.clear();
        m_state = State::Confirming;
        VX16T_LINE_LOG << "reply held" << LineLogFrame(m_held) << "until the line is quiet for"
                       << LineLogSpan(confirm);
        setPromptInput(true); // a byte now is news at once
        m_confirm.start(std::chrono::ceil<milliseconds>(confirm));
        return;
    }
    Reply reply{Outcome::Reply, std::move(m_rx), true};
    m_rx.clear();
    finish(std::move(reply));
}

void LineQueue::onConfirmed()
{
    if (m_state != State::Confirming)
        return;
    drain();
    if (!m_rx.empty()) {
        onComm();
        return;
    }
    m_step.inStep();
    Reply reply{Outcome::Reply, std::move(m_held), true};
    m_held.clear();
    finish(std::move(reply));
}

void LineQueue::provedLate(std::chrono::microseconds late)
{
    const milliseconds covering = TimeoutCoveringLateness(late, m_timeout);
    if (covering <= m_timeout || covering <= m_lateTimeout)
        return;
    m_lateTimeout = covering;
    const auto beyond = std::chrono::ceil<milliseconds>(late) - m_timeout;
    emit moduleLate(std::max(beyond, milliseconds{0}), covering);
}

void LineQueue::finish(Reply reply)
{
    setPromptInput(false);
    m_gate.stop();
    m_deadline.stop();
    m_settle.stop();
    m_confirm.stop();
    logEnd(reply,
           std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 m_writeAt),
           m_current->request.frame);
    Pending ended = std::move(*m_current);
    m_current.reset();
    m_state = State::Finishing;
    bool good = true;
    const bool answered = !ended.clientGone() && ended.request.done;
    const bool verdict = answered ? ended.request.done(reply) : true;
    if (reply.outcome == Outcome::Reply)
        good = verdict;
    else if (reply.outcome == Outcome::NoReply || reply.outcome == Outcome::Stale ||
             reply.outcome == Outcome::Doubtful)
        good = false;
    if (!good) {
        m_quiet = QuietOwedAfterFailure(m_timeout);
        m_quietFromTick = m_ticks.now();
        if (reply.written)
            m_step.unanswered(m_writeAt); // it may still be answered, later
    }
    m_state = State::Idle;
    pump();
}

void LineQueue::reportStray()
{
    if (m_rx.empty())
        return;
    const Bytes stray = std::move(m_rx);
    m_rx.clear();
    // Bytes no request waits for: a reply taken since the last write may be an older one's. In
    // the quiet after a failure, bytes that came and stopped are that request's reply, late.
    if (m_quiet.count() > 0 && m_step.earlierMayAnswer() && stray.size() <= kMaxFrameBytes)
        provedLate(m_step.lateness(m_lastRxAt, m_writeAt));
    m_step.strayBytes(m_writeAt);
    VX16T_LINE_LOG << "stray" << LineLogFrame(stray);
    emit strayBytes(stray);
}

} // namespace vx16t
