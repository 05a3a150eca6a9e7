#include "RtuSearchLine.h"

#include "modbus.h"
#include "rtu.h"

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
    return m_client.setBaudRate(baud);
}

SearchExchange RtuSearchLine::exchange(const Bytes& request, microseconds timeout,
                                       microseconds quiet)
{
    // The client's time-out starts after the write and adds the wire time of request and reply;
    // the search's counts them in already.
    const std::int32_t baud = m_client.line().baud;
    const auto wire = microseconds(WireTimeMicros(request.size(), baud) +
                                   WireTimeMicros(ExpectedReplyLength(request), baud));
    const Exchange exchange = m_client.transact(request, std::max(timeout - wire, microseconds{0}));

    SearchExchange result;
    result.received = exchange.reply;
    switch (exchange.outcome) {
    case Exchange::Outcome::PortLost:
        result.outcome = SearchExchange::Outcome::PortLost;
        return result;
    case Exchange::Outcome::WriteFailed:
        result.outcome = SearchExchange::Outcome::WriteFailed;
        return result;
    case Exchange::Outcome::TimedOut:
        if (exchange.reply.empty()) {
            // Nothing came within a time-out that covers the reply's lateness: the next station
            // is asked after the inter-frame silence, not after a second time-out.
            m_client.oweQuiet(quiet);
            result.outcome = SearchExchange::Outcome::Silent;
        } else {
            result.outcome = SearchExchange::Outcome::Answered; // a cut or garbled reply
        }
        return result;
    case Exchange::Outcome::Complete:
    case Exchange::Outcome::Doubtful: // the search does not guard late replies (never comes)
        break;
    }
    result.outcome = SearchExchange::Outcome::Answered;
    const Bytes more = m_client.collectUntilQuiet(quiet, timeout);
    result.received.insert(result.received.end(), more.begin(), more.end());
    if (!more.empty())
        m_client.oweQuiet(timeout); // more than one reply: the line must settle before the next
    return result;
}

} // namespace vx16t
