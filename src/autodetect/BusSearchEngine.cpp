#include "BusSearchEngine.h"

#include "modbus.h"

namespace vx16t {

namespace {

// A port gone, or one that takes no more writes: what follows would be reported as silence.
bool lineFailed(const SearchExchange& exchange)
{
    return exchange.outcome == SearchExchange::Outcome::PortLost ||
           exchange.outcome == SearchExchange::Outcome::WriteFailed;
}

} // namespace

BusSearch::BusSearch(SearchLine& line, BusSearchPlan plan) : m_line(line), m_plan(std::move(plan))
{
}

int BusSearch::planned() const
{
    return static_cast<int>(m_plan.stations.size() * m_plan.bauds.size());
}

BusSearchEnd BusSearch::run(const std::atomic<bool>& cancel)
{
    BusSearchProgress progress;
    progress.planned = planned();
    for (const std::int32_t baud : m_plan.bauds) {
        if (cancel)
            return BusSearchEnd::Cancelled;
        if (!m_line.setBaud(baud)) {
            if (m_onRateRefused)
                m_onRateRefused(baud);
            progress.done += static_cast<int>(m_plan.stations.size());
            continue;
        }
        const auto timeout = m_plan.timeout.value_or(SearchReplyTimeout(baud, m_plan.margin));
        const auto quiet = InterFrameSilence(baud);
        for (const std::uint8_t station : m_plan.stations) {
            progress.station = station;
            progress.baud = baud;
            if (m_onProgress)
                m_onProgress(progress);
            if (cancel)
                return BusSearchEnd::Cancelled;

            const Bytes request = IdentifierRequest(station);
            const SearchExchange asked = m_line.exchange(request, timeout, quiet);
            ++progress.done;
            if (lineFailed(asked))
                return BusSearchEnd::PortLost;
            const SearchReply reply = JudgeSearchReply(request, asked.received);
            if (reply.answer == SearchAnswer::Silent)
                continue;

            BusSearchFind find{station,     baud,         reply.answer,
                               reply.value, std::nullopt, reply.exceptionCode};
            if (reply.answer == SearchAnswer::Module) {
                const Bytes tempRequest = FirstTemperatureRequest(station);
                const SearchExchange temp = m_line.exchange(tempRequest, timeout, quiet);
                if (lineFailed(temp))
                    return BusSearchEnd::PortLost;
                const SearchReply tempReply = JudgeSearchReply(tempRequest, temp.received);
                if (tempReply.answer == SearchAnswer::Module)
                    find.firstTemperature = static_cast<std::int16_t>(tempReply.value);
                else if (tempReply.answer == SearchAnswer::Collision)
                    find.answer = SearchAnswer::Collision;
            }
            if (m_onFind)
                m_onFind(find);
        }
    }
    if (m_onProgress) {
        progress.station = 0;
        m_onProgress(progress);
    }
    return BusSearchEnd::Finished;
}

} // namespace vx16t
