#include "trend/TrendCsv.h"

#include "record/csvwriter.h"

namespace vx16t {

record::TemperatureRow TrendRow(const PollResult& poll, std::int64_t runStartMs, int station)
{
    record::TemperatureRow row;
    row.time = QDateTime::fromMSecsSinceEpoch(poll.timeMs);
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
    const std::int64_t start = store.runStartMs().value_or(0);
    QByteArray text = record::CsvWriter::rowText(record::TemperatureHeader());
    for (std::size_t i = 0; i < store.size(); ++i)
        text += record::CsvWriter::rowText(
            record::TemperatureFields(TrendRow(store.at(i), start, station)));
    return text;
}

} // namespace vx16t
