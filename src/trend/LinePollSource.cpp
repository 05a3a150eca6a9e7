#include "trend/LinePollSource.h"

#include "protocol/temperatures.h"

#include <QDateTime>

namespace vx16t {

namespace {

// What a complete reply that failed the read's checks counts as: CRC, station, function or byte
// count wrong are all a reply the trend cannot use, shown as a failed check.
PollResult resultOf(const Bytes& request, const LineQueue::Reply& reply)
{
    PollResult result;
    result.timeMs = QDateTime::currentMSecsSinceEpoch();
    if (reply.outcome != LineQueue::Outcome::Reply) // silent, too early, or not written
        return result;
    const TemperaturesReply judged = JudgeTemperatures(request, reply.bytes);
    switch (judged.fault) {
    case ReplyFault::None:
        result.kind = PollKind::Ok;
        result.tenths = judged.tenths;
        break;
    case ReplyFault::Exception:
        result.kind = PollKind::Exception;
        result.exceptionCode = judged.exceptionCode;
        break;
    case ReplyFault::Incomplete:
        result.kind = PollKind::NoReply;
        break;
    default:
        result.kind = PollKind::BadCrc;
        break;
    }
    return result;
}

} // namespace

LinePollSource::LinePollSource(LineQueue& line, QObject* parent)
    : TrendSource(parent), m_line(&line)
{
    connect(&line, &LineQueue::portEnded, this, [this](LineQueue::PortCondition state) {
        stop(state == LineQueue::PortCondition::Lost ? TrendStopReason::PortLost
                                                     : TrendStopReason::PortClosed);
    });
    connect(&line, &QObject::destroyed, this, [this] { stop(TrendStopReason::PortClosed); });
}

LinePollSource::~LinePollSource() = default;

void LinePollSource::requestPoll(std::uint8_t station)
{
    if (!m_line || m_line->portCondition() != LineQueue::PortCondition::Open ||
        (m_lineTaken && m_lineTaken())) {
        emit stopped(TrendStopReason::PortClosed);
        return;
    }
    m_ticket = std::make_unique<QObject>();
    LineQueue::Request request;
    request.frame = TemperaturesRequest(station);
    request.framing = LineQueue::Framing::ExpectedLength;
    request.client = m_ticket.get();
    request.sent = [this](bool written) {
        if (written)
            emit pollWritten();
    };
    request.done = [this, station, frame = request.frame](const LineQueue::Reply& reply) {
        bool verdict = true;
        onDone(station, frame, reply, verdict);
        return verdict;
    };
    m_line->submit(std::move(request));
}

bool LinePollSource::cancelPoll()
{
    m_ticket.reset();
    return true;
}

void LinePollSource::onDone(std::uint8_t station, const Bytes& request,
                            const LineQueue::Reply& reply, bool& verdict)
{
    m_ticket.reset();
    switch (reply.outcome) {
    case LineQueue::Outcome::PortClosed:
        return;                         // the queue's portEnded tells why
    case LineQueue::Outcome::Cancelled: // the scan took the port
        stop(TrendStopReason::PortClosed);
        return;
    default:
        break;
    }
    PollResult result = resultOf(request, reply);
    result.station = station;
    // A reply that failed its check keeps the line quiet before the next request.
    verdict = result.kind == PollKind::Ok || result.kind == PollKind::Exception;
    emit pollResult(result);
}

void LinePollSource::stop(TrendStopReason reason)
{
    m_ticket.reset(); // whatever is still queued is not answered
    emit stopped(reason);
}

} // namespace vx16t
