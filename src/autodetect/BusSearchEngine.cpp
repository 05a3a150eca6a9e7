#include "autodetect/BusSearchEngine.h"

#include "protocol/modbus.h"

#include <map>
#include <set>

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

// One rate's pass over the stations: the time-out in use, and when each station was asked.
struct BusSearch::RatePass {
    std::int32_t baud = 0;
    std::chrono::microseconds timeout{0};
    std::chrono::microseconds quiet{0};
    std::map<std::uint8_t, std::chrono::steady_clock::time_point> askedAt;
    std::set<std::uint8_t> found; // stations whose module answered at this rate
};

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
        RatePass pass;
        pass.baud = baud;
        pass.timeout = m_plan.timeout.value_or(SearchReplyTimeout(baud, m_plan.margin));
        pass.quiet = SilenceBeforeWrite(m_plan.carrier, baud);
        for (const std::uint8_t station : m_plan.stations) {
            progress.station = station;
            progress.baud = baud;
            if (m_onProgress)
                m_onProgress(progress);
            if (cancel)
                return BusSearchEnd::Cancelled;

            const Bytes request = IdentifierRequest(station);
            const SearchExchange asked = m_line.exchange(request, pass.timeout, pass.quiet);
            ++progress.done;
            if (lineFailed(asked))
                return BusSearchEnd::PortLost;
            pass.askedAt[station] = asked.sent;
            const SearchReply reply = JudgeSearchReply(request, asked.received, asked.quietAfter);
            BusSearchFind find;
            find.station = station;
            find.baud = baud;
            find.answer = reply.answer;
            find.identifier = reply.value;
            find.exceptionCode = reply.exceptionCode;
            const bool answered =
                reply.answer == SearchAnswer::Module || reply.answer == SearchAnswer::Exception;
            for (const StationReply& other : reply.others) {
                if (!placeOther(pass, station, asked, other, answered, find))
                    return BusSearchEnd::PortLost;
            }
            if (find.answer == SearchAnswer::Silent)
                continue;
            if (find.answer == SearchAnswer::Module) {
                pass.found.insert(station);
                if (!readFirstTemperature(pass, find))
                    return BusSearchEnd::PortLost;
            }
            find.timeout = pass.timeout;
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

bool BusSearch::readFirstTemperature(RatePass& pass, BusSearchFind& find)
{
    const Bytes request = FirstTemperatureRequest(find.station);
    const SearchExchange temp = m_line.exchange(request, pass.timeout, pass.quiet);
    if (lineFailed(temp))
        return false;
    const SearchReply reply = JudgeSearchReply(request, temp.received, temp.quietAfter);
    if (reply.answer == SearchAnswer::Module)
        find.firstTemperature = static_cast<std::int16_t>(reply.value);
    else if (reply.answer == SearchAnswer::Collision)
        find.answer = SearchAnswer::Collision;
    return true;
}

bool BusSearch::placeOther(RatePass& pass, std::uint8_t asked, const SearchExchange& exchange,
                           const StationReply& reply, bool askedAnswered, BusSearchFind& askedFind)
{
    using namespace std::chrono;
    const auto askedAt = pass.askedAt.find(reply.station);
    const bool lateCandidate = reply.station != asked && askedAt != pass.askedAt.end() &&
                               pass.found.count(reply.station) == 0;
    if (lateCandidate) {
        // A station asked before and not heard then: its module answering late. It is asked
        // again under a time-out that covers the lateness seen; a module that answers at its own
        // station then is found there, and the search waits as long from now on at this rate.
        const auto replyTime =
            duration_cast<microseconds>(exchange.sent + exchange.elapsed - askedAt->second);
        const auto before = pass.timeout;
        pass.timeout = std::max(pass.timeout, replyTime + kSearchSlack);
        BusSearchFind late;
        late.station = reply.station;
        late.baud = pass.baud;
        late.identifier = reply.value;
        late.lateReply = replyTime;
        if (reply.exception) {
            late.answer = SearchAnswer::Exception;
            late.identifier = 0;
            late.exceptionCode = static_cast<std::uint8_t>(reply.value);
        } else if (!readFirstTemperature(pass, late)) {
            return false;
        }
        if (reply.exception || late.firstTemperature) {
            pass.found.insert(reply.station);
            late.timeout = pass.timeout;
            if (m_onFind)
                m_onFind(late);
            return true;
        }
        pass.timeout = before; // not there when asked again: the reply named it wrongly
    }
    // No station asked can have sent it: beside the asked station's own reply it is a second
    // sender in one reception; alone, the asked station's module names a wrong station.
    if (askedAnswered) {
        askedFind.answer = SearchAnswer::Collision;
    } else if (askedFind.answer == SearchAnswer::Silent) {
        askedFind.answer = SearchAnswer::WrongStation;
        askedFind.namedStation = reply.station;
    }
    return true;
}

} // namespace vx16t
