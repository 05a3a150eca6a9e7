#pragma once
// The bus search engine: asks each station of a plan, at each rate of the plan, for its
// identifier, and each station that answers for its first temperature; reports every answer as
// it comes, and its progress. Runs to the end or until cancelled; blocking, so callers run it
// on a thread of its own. The line it talks on ends each reply at its expected length.

#include "protocol/bussearch.h"
#include "protocol/frame.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vx16t {

// What one request brought back.
struct SearchExchange {
    enum class Outcome : std::uint8_t { Answered, Silent, PortLost, WriteFailed };
    Outcome outcome = Outcome::Silent;
    Bytes received; // every byte that came back for this request, a second answer included
    // When the request went out, and how long after it its first reply ended (or the time-out):
    // what a late reply of an earlier station is measured by.
    std::chrono::steady_clock::time_point sent{};
    std::chrono::microseconds elapsed{0};
    bool quietAfter = true; // false when the line never fell quiet after the reply
};

// The line under the search: a port opened at the search's line settings.
class SearchLine {
public:
    virtual ~SearchLine() = default;
    // Switches to `baud`; false when the port cannot take that rate.
    virtual bool setBaud(std::int32_t baud) = 0;
    // Writes `request` and gathers what comes back until a reply of the request's length is in
    // or `timeout` has passed since the write began; then listens `quiet` longer (the silence
    // before the next write), so that a second answer to the same request is caught as well.
    virtual SearchExchange exchange(const Bytes& request, std::chrono::microseconds timeout,
                                    std::chrono::microseconds quiet) = 0;
};

struct BusSearchPlan {
    std::vector<std::uint8_t> stations;
    std::vector<std::int32_t> bauds;
    // Beyond the request, the reply and the 3.5-character silence: the module's turnaround and
    // what the adapter and the system add (kSearchMargin).
    std::chrono::microseconds margin = kSearchMargin;
    // When set, every request waits this long instead, whatever the rate.
    std::optional<std::chrono::microseconds> timeout{};
    // What carries the frames: on a network line no serial silence is kept between stations.
    Carrier carrier = Carrier::SerialLine;
};

struct BusSearchFind {
    std::uint8_t station = 0;
    std::int32_t baud = 0;
    SearchAnswer answer = SearchAnswer::Module;   // anything but Silent
    std::uint16_t identifier = 0;                 // Module
    std::optional<std::int16_t> firstTemperature; // tenths of a degree; empty when not read
    std::uint8_t exceptionCode = 0;               // Exception
    std::uint8_t namedStation = 0;                // WrongStation: the station its reply named
    // A module whose reply came after its own time-out, in a later station's: how long after its
    // request the reply ended. The search waits that long and kSearchSlack more from then on at
    // this rate (`timeout`).
    std::optional<std::chrono::microseconds> lateReply;
    std::chrono::microseconds timeout{0}; // the reply time-out at this rate once this was found
};

struct BusSearchProgress {
    int done = 0;    // attempts done
    int planned = 0; // stations times rates
    std::uint8_t station = 0;
    std::int32_t baud = 0;
};

// PortLost: the port went away or refused a write; the stations after it were not asked.
enum class BusSearchEnd : std::uint8_t { Finished, Cancelled, PortLost };

class BusSearch {
public:
    using FindHandler = std::function<void(const BusSearchFind&)>;
    using ProgressHandler = std::function<void(const BusSearchProgress&)>;
    // A rate the port refused: the search goes on with the next one.
    using RateRefusedHandler = std::function<void(std::int32_t baud)>;

    BusSearch(SearchLine& line, BusSearchPlan plan);

    void onFind(FindHandler handler) { m_onFind = std::move(handler); }
    void onProgress(ProgressHandler handler) { m_onProgress = std::move(handler); }
    void onRateRefused(RateRefusedHandler handler) { m_onRateRefused = std::move(handler); }

    // Runs the plan; `cancel` is read before every request.
    BusSearchEnd run(const std::atomic<bool>& cancel);

    int planned() const;

private:
    struct RatePass;
    // Places a reply that named `reply.station` while `asked` was asked: a late answer of a
    // station asked before at this rate (confirmed by asking it again under a time-out that
    // covers the lateness), or a reply that no station asked can have sent. False when the port
    // failed.
    bool placeOther(RatePass& pass, std::uint8_t asked, const SearchExchange& exchange,
                    const StationReply& reply, bool askedAnswered, BusSearchFind& askedFind);
    // Reads the first temperature of a module that answered; false when the port failed.
    bool readFirstTemperature(RatePass& pass, BusSearchFind& find);

    SearchLine& m_line;
    BusSearchPlan m_plan;
    FindHandler m_onFind;
    ProgressHandler m_onProgress;
    RateRefusedHandler m_onRateRefused;
};

} // namespace vx16t
