/*
 * Turns one set of channel readings into the text fields of a recording. Only position ties a
 * value to its column, so TemperatureHeader and TemperatureFields must change together.
 */
#include "record/temperaturerow.h"

#include "protocol/decoder.h"
#include "protocol/registers.h"

#include <algorithm>
#include <cstdlib>

namespace vx16t::record {

QStringList TemperatureHeader()
{
    QStringList header{QStringLiteral("time"), QStringLiteral("seconds"),
                       QStringLiteral("station")};
    for (int ch = 1; ch <= kRecordedChannels; ++ch)
        header << QStringLiteral("CH%1").arg(ch);
    return header;
}

QString ChannelField(std::optional<std::int16_t> tenths)
{
    if (!tenths)
        return {};
    // Tested before formatting, since the marker is itself a valid number and would otherwise be
    // written as a temperature.
    if (*tenths == kNoReading)
        return QStringLiteral("open");
    // Whole tenths, so no rounding can turn 0.05 into 0.1: -5 -> "-0.5", 1000 -> "100.0".
    return QString::fromStdString(OneDecimalText(*tenths));
}

QString TimeField(const QDateTime& time)
{
    const QDateTime local = time.toLocalTime();
    const int offsetSeconds = local.offsetFromUtc();
    // The sign is written apart from the hours so that it survives offsets under one hour: -1800 s
    // gives 30 minutes and "-00:30".
    const int offsetMinutes = std::abs(offsetSeconds) / 60;
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           QStringLiteral("%1%2:%3")
               .arg(offsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(offsetMinutes / 60, 2, 10, QLatin1Char('0'))
               .arg(offsetMinutes % 60, 2, 10, QLatin1Char('0'));
}

QStringList TemperatureFields(const TemperatureRow& row)
{
    // The padding below keeps three decimals: 12005 ms gives "12.005", not "12.5".
    const auto ms = std::max<std::int64_t>(0, row.sinceStart.count());
    QStringList fields{
        TimeField(row.time),
        QStringLiteral("%1.%2").arg(ms / 1000).arg(ms % 1000, 3, 10, QLatin1Char('0')),
        QString::number(row.station)};
    for (const auto& channel : row.channels)
        fields << ChannelField(channel);
    return fields;
}

} // namespace vx16t::record
