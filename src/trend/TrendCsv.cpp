#include "TrendCsv.h"

#include <QDateTime>
#include <QIODevice>
#include <QStringList>

namespace vx16t {

namespace {
const QString kLineEnd = QStringLiteral("\r\n");
}

QString TrendCsvHeader()
{
    QStringList columns{"time", "seconds", "station"};
    for (int c = 1; c <= reg::kChannels; ++c)
        columns << QStringLiteral("CH%1").arg(c);
    return columns.join(',');
}

QString TrendCsvRow(const PollResult& poll, std::int64_t runStartMs, int station)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(poll.timeMs);
    QStringList row{local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs),
                    QString::number(static_cast<double>(poll.timeMs - runStartMs) / 1000.0, 'f', 3),
                    QString::number(station)};
    for (std::int16_t v : poll.tenths) {
        if (poll.kind != PollKind::Ok)
            row << QString();
        else if (v == kNoReading)
            row << QStringLiteral("open");
        else
            row << QString::number(v / 10.0, 'f', 1);
    }
    return row.join(',');
}

bool WriteTrendCsv(const TrendStore& store, int station, QIODevice& out)
{
    const std::int64_t start = store.runStartMs().value_or(0);
    if (out.write((TrendCsvHeader() + kLineEnd).toUtf8()) < 0)
        return false;
    for (std::size_t i = 0; i < store.size(); ++i) {
        if (out.write((TrendCsvRow(store.at(i), start, station) + kLineEnd).toUtf8()) < 0)
            return false;
    }
    return true;
}

} // namespace vx16t
