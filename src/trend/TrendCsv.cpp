/*
 * Turns stored polls into CSV text. The single-station form wraps its store as a list of one run,
 * and the list form merges the runs by time, passing each poll through TrendRow.
 */
#include "trend/TrendCsv.h"

#include "record/csvwriter.h"

#include <algorithm>
#include <optional>

namespace vx16t {

record::TemperatureRow TrendRow(const PollResult& poll, std::int64_t runStartMs, int station)
{
    record::TemperatureRow row;
    row.time = QDateTime::fromMSecsSinceEpoch(poll.timeMs);
    // A run started at 1000 with a poll at 3500 gives 2500 ms.
    row.sinceStart = std::chrono::milliseconds(poll.timeMs - runStartMs);
    row.station = station;
    if (poll.kind == PollKind::Ok) {
        for (std::size_t c = 0; c < row.channels.size(); ++c)
            row.channels[c] = poll.tenths[c];
    }
    return row;
}

QByteArray TrendCsv(const TrendStore& store, int station)
{
    return TrendCsv(std::vector<StationRun>{{station, &store}});
}

QByteArray TrendCsv(const std::vector<StationRun>& runs)
{
    // Stays empty when no run has a start; the rows then count from 0.
    std::optional<std::int64_t> start;
    for (const StationRun& run : runs) {
        if (const auto runStart = run.store->runStartMs())
            start = start ? std::min(*start, *runStart) : *runStart;
    }
    QByteArray text = record::CsvWriter::rowText(record::TemperatureHeader());
    // Each run is in time order: the next row is the earliest of the runs' next polls, the
    // earlier-asked station first on a tie.
    std::vector<std::size_t> next(runs.size(), 0);
    for (;;) {
        std::optional<std::size_t> pick;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            if (next[r] >= runs[r].store->size())
                continue;
            // The strict comparison leaves a tie with the earlier run: polls at 100 and 300 in the
            // first, 100 and 200 in the second, come out as first 100, second 100, second 200,
            // first 300.
            if (!pick ||
                runs[r].store->at(next[r]).timeMs < runs[*pick].store->at(next[*pick]).timeMs)
                pick = r;
        }
        if (!pick)
            break;
        const StationRun& run = runs[*pick];
        // Only the picked run moves on, by one poll a pass, so the loop ends once every run is
        // used up.
        text += record::CsvWriter::rowText(record::TemperatureFields(
            TrendRow(run.store->at(next[*pick]++), start.value_or(0), run.station)));
    }
    return text;
}

} // namespace vx16t
