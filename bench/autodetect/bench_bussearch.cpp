// How long a search of every station on one line takes against the least it can take, on
// simulated modules at stations 1, 5 and 247 at 9600 8N1. A station that nothing answers must
// wait its whole reply time-out (frame time + 3.5 characters + the margin); a station that
// answers needs at least its request and reply on the line, for the identifier and for the first
// temperature. The sum of these is the limit; the quiet before each request, the listening after
// each reply and every slow step show in the ratio, whose goal is at most 1.2.
// First it measures what the margin has to cover: how late the simulated module's replies come
// beyond their wire time, through the same client the search uses.
//   build/<dir>/bench/autodetect/bench_bussearch [runs]   (3 runs unless given)

#include "autodetect/BusSearchEngine.h"
#include "autodetect/RtuSearchLine.h"
#include "protocol/modbus.h"
#include "protocol/rtu.h"
#include "sim/SimulatedLine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace vx16t;
using namespace std::chrono;

namespace {

constexpr double kGoal = 1.2;
constexpr std::int32_t kRate = 9600;
const std::vector<std::uint8_t> kStations{1, 5, 247};
constexpr int kLatencySamples = 200;

std::vector<std::uint8_t> everyStation()
{
    std::vector<std::uint8_t> stations;
    for (int s = kFirstSearchStation; s <= kLastSearchStation; ++s)
        stations.push_back(static_cast<std::uint8_t>(s));
    return stations;
}

// The least a search of `plan` takes when `finds` answer: every silent station its time-out,
// every station that answers its two requests and replies on the line.
std::int64_t leastMicros(const BusSearchPlan& plan, std::size_t finds)
{
    const auto timeout = SearchReplyTimeout(kRate, plan.margin).count();
    const Bytes id = IdentifierRequest(1);
    const Bytes temp = FirstTemperatureRequest(1);
    const std::int64_t answered =
        MinimumExchangeMicros(id.size(), ExpectedReplyLength(id), kRate) +
        MinimumExchangeMicros(temp.size(), ExpectedReplyLength(temp), kRate);
    const auto silent = static_cast<std::int64_t>(plan.stations.size() - finds);
    return silent * timeout + static_cast<std::int64_t>(finds) * answered;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    SimulatedLine modules(kStations);
    // Replies as late as on a real line, which the least below counts on.
    modules.setWireTiming(true);
    for (std::size_t i = 0; i < modules.moduleCount(); ++i)
        modules.module(i).setDriftInterval(milliseconds{0});
    QString error;
    if (!modules.start(&error)) {
        std::fprintf(stderr, "bench_bussearch: no simulated line: %s\n", qPrintable(error));
        return 2;
    }
    const LineSettings settings{kRate};

    // Lateness of a reply: from the write to the reply complete, beyond request and reply on the
    // line at 10 bits a character (the simulated module's 8N1).
    {
        auto line = RtuSearchLine::open(modules.portPath(), settings, &error);
        if (!line) {
            std::fprintf(stderr, "bench_bussearch: cannot open the line: %s\n", qPrintable(error));
            return 2;
        }
        std::vector<std::int64_t> late;
        const Bytes request = IdentifierRequest(kStations.front());
        const std::int64_t wire =
            MinimumExchangeMicros(request.size(), ExpectedReplyLength(request), kRate);
        for (int i = 0; i < kLatencySamples; ++i) {
            const Exchange exchange = line->client().transact(request, milliseconds{500});
            if (exchange.outcome != Exchange::Outcome::Complete) {
                std::fprintf(stderr, "bench_bussearch: station %d did not answer\n",
                             kStations.front());
                return 1;
            }
            late.push_back(exchange.elapsed.count() - wire);
        }
        std::sort(late.begin(), late.end());
        std::printf(
            "reply beyond its wire time (%d replies): median %.2f ms, 99th %.2f ms, most %.2f ms\n",
            kLatencySamples, double(late[late.size() / 2]) / 1000.0,
            double(late[late.size() * 99 / 100]) / 1000.0, double(late.back()) / 1000.0);
    }

    BusSearchPlan plan{everyStation(), {kRate}};
    std::printf("reply time-out at %d: %.1f ms (margin %.1f ms)\n", kRate,
                double(SearchReplyTimeout(kRate, plan.margin).count()) / 1000.0,
                double(plan.margin.count()) / 1000.0);
    std::vector<double> ratios;
    std::int64_t least = 0;
    for (int run = 0; run < runs; ++run) {
        auto line = RtuSearchLine::open(modules.portPath(), settings, &error);
        if (!line) {
            std::fprintf(stderr, "bench_bussearch: cannot open the line: %s\n", qPrintable(error));
            return 2;
        }
        BusSearch search(*line, plan);
        std::vector<std::uint8_t> found;
        search.onFind([&](const BusSearchFind& find) {
            if (find.answer == SearchAnswer::Module)
                found.push_back(find.station);
        });
        const std::atomic<bool> cancel{false};
        QElapsedTimer clock;
        clock.start();
        const BusSearchEnd end = search.run(cancel);
        const qint64 measured = clock.nsecsElapsed() / 1000;
        if (end != BusSearchEnd::Finished || found != kStations) {
            std::fprintf(stderr,
                         "bench_bussearch: the search did not find stations 1, 5 and 247\n");
            return 1;
        }
        least = leastMicros(plan, found.size());
        const double ratio = double(measured) / double(least);
        ratios.push_back(ratio);
        std::printf("run %d: %.0f ms measured, %.0f ms least, ratio %.3f\n", run + 1,
                    double(measured) / 1000.0, double(least) / 1000.0, ratio);
    }
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2];
    std::printf("search of stations 1-247 at %d: median ratio %.3f of the least %.0f ms (goal at "
                "most %.2f): %s\n",
                kRate, median, double(least) / 1000.0, kGoal, median <= kGoal ? "met" : "missed");
    return 0;
}
