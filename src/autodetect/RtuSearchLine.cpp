#include "autodetect/RtuSearchLine.h"

#include "linelog/linelog.h"
#include "protocol/modbus.h"
#include "protocol/rtu.h"

namespace vx16t {

namespace {

using namespace std::chrono;

// A line that does not fall quiet after the open is used as it is after this long.
constexpr milliseconds kSettleLimit{500};

} // namespace

std::unique_ptr<RtuSearchLine> RtuSearchLine::open(const QString& device, const LineSettings& line,
                                                   QString* error)
{
    auto client = std::make_unique<RtuClient>();
    if (!client->open(device, line, error))
        return nullptr;
    client->settleAfterOpen(kSettleLimit);
    auto searchLine = std::make_unique<RtuSearchLine>(*client);
    searchLine->m_owned = std::move(client);
    return searchLine;
}

bool RtuSearchLine::setBaud(std::int32_t baud)
{
    const bool set = m_client.setBaudRate(baud);
    VX16T_LINE_LOG << "rate" << baud << (set ? "set" : "refused by the port");
    return set;
}

SearchExchange RtuSearchLine::exchange(const Bytes& request, microseconds timeout,
                                       microseconds quiet)
{
    // The client's time-out starts after the write and, on a serial line, adds the wire time of
    // request and reply (ReplyDeadline); the search's counts them in already.
    const std::int32_t baud = m_client.line().baud;
    const Carrier carrier = m_client.isNetwork() ? Carrier::Network : Carrier::SerialLine;
    const auto wire =
        ReplyDeadline(carrier, microseconds{0}, request.size(), ExpectedReplyLength(request), baud);
    const Exchange exchange = m_client.transact(request, std::max(timeout - wire, microseconds{0}));

    SearchExchange result;
    result.received = exchange.reply;
    result.elapsed = exchange.elapsed;
    result.sent = steady_clock::now() - exchange.elapsed;
    switch (exchange.outcome) {
    case Exchange::Outcome::PortLost:
        result.outcome = SearchExchange::Outcome::PortLost;
        return result;
    case Exchange::Outcome::WriteFailed:
        result.outcome = SearchExchange::Outcome::WriteFailed;
        return result;
    case Exchange::Outcome::TimedOut:
        if (exchange.reply.empty()) {
            // Nothing came within the time-out. The line is listened to for the inter-frame
            // silence that the next request waits anyway, so that a reply beginning just after
            // the time-out is heard here, whole, and not dropped before the next request.
            // Whether the line fell quiet is what the listening saw, not the time it took: a
            // busy machine that looks late, or a time-out shorter than the silence, finds a
            // silent line silent, not flooded.
            m_client.oweQuiet(quiet);
            result.received = m_client.collectUntilQuiet(quiet, timeout, &result.quietAfter);
            if (result.received.empty()) {
                VX16T_LINE_LOG << "station" << int(request.front()) << "silent";
                result.quietAfter = true;
                result.outcome = SearchExchange::Outcome::Silent;
                return result;
            }
            result.elapsed = duration_cast<microseconds>(steady_clock::now() - result.sent) - quiet;
            result.outcome = SearchExchange::Outcome::Answered;
            m_client.oweQuiet(timeout);
            return result;
        }
        // A reply begun by the time-out is read to its end, so that it is judged whole here and
        // its tail is not taken for the next station's answer.
        result.outcome = SearchExchange::Outcome::Answered;
        break;
    case Exchange::Outcome::Complete:
    case Exchange::Outcome::Doubtful: // the search does not guard late replies (never comes)
        result.outcome = SearchExchange::Outcome::Answered;
        break;
    }
    // Another station's reply, late for its own request: the station asked may still answer
    // within what is left of its time-out. Else the line is heard until the inter-frame silence.
    const bool another = exchange.outcome == Exchange::Outcome::Complete &&
                         exchange.reply.front() != request.front();
    const auto quietWanted = another ? std::max(timeout - exchange.elapsed, quiet) : quiet;
    const auto limit = another ? quietWanted + timeout : timeout;
    const Bytes more = m_client.collectUntilQuiet(quietWanted, limit, &result.quietAfter);
    result.received.insert(result.received.end(), more.begin(), more.end());
    if (!more.empty() || exchange.outcome != Exchange::Outcome::Complete)
        m_client.oweQuiet(timeout); // more than one reply: the line must settle before the next
    return result;
}

} // namespace vx16t
