/*
 * Builds suggested file names from a kind, an optional station and a time, and completes a typed
 * path from the chosen dialog filter.
 */
#include "record/savename.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace vx16t::record {

QString SaveName(const QString& kind, std::optional<int> station, const QDateTime& time,
                 const QString& suffix)
{
    QString name = QStringLiteral("vx16t-") + kind;
    if (station)
        name += QStringLiteral("-st%1").arg(*station);
    return name + time.toString(QStringLiteral("-yyyyMMdd-HHmmss.")) + suffix;
}

QString FilterSuffix(const QString& filter)
{
    static const QRegularExpression firstPattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    return firstPattern.match(filter).captured(1);
}

QString WithFilterSuffix(const QString& path, const QString& filter)
{
    const QString suffix = FilterSuffix(filter);
    // Any suffix already typed wins, even one the filter does not name: "a.txt" with "(*.html)"
    // stays "a.txt", while "a" becomes "a.html".
    if (path.isEmpty() || suffix.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + suffix;
}

} // namespace vx16t::record
