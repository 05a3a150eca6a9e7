/*
 * Walks the columns once, left to right, building runs of points separated by NaN. Both lambdas
 * work on the same list and on runStart, the index where the current run begins.
 */
#include "trend/ChartLine.h"

#include <limits>

namespace vx16t {

QList<QPointF> ChartLine(const DownSampled& d, int channel)
{
    QList<QPointF> points;
    points.reserve(2 * d.width + 2);
    const double columnMs = static_cast<double>(d.toMs - d.fromMs) / d.width;
    qsizetype runStart = 0;
    auto add = [&](QPointF point) {
        // The third point of a level stretch moves its end on instead of adding to it.
        const qsizetype n = points.size();
        // Counting from runStart keeps points before a gap from being moved.
        if (n - runStart >= 2 && points[n - 1].y() == point.y() && points[n - 2].y() == point.y())
            points.back() = point;
        else
            points << point;
    };
    auto closeRun = [&] {
        // With 100 ms columns, a lone point at 250 becomes two, at 200 and 300.
        if (points.size() - runStart == 1) {
            const QPointF only = points.back();
            points.back() = QPointF(only.x() - columnMs / 2, only.y());
            points << QPointF(only.x() + columnMs / 2, only.y());
        }
    };
    for (int x = 0; x < d.width; ++x) {
        const ColumnSample& s = d.at(channel, x);
        const double mid = static_cast<double>(d.fromMs) + columnMs * (x + 0.5);
        if (s.hasValue) {
            add(QPointF(mid, s.minTenths / 10.0));
            if (s.maxTenths != s.minTenths)
                add(QPointF(mid, s.maxTenths / 10.0));
        }
        // A gap while the run is still empty adds nothing, so neighbouring empty gap columns share
        // one NaN.
        if (s.hasGap && points.size() > runStart) {
            closeRun();
            points << QPointF(mid, std::numeric_limits<double>::quiet_NaN());
            runStart = points.size();
        }
    }
    closeRun();
    return points;
}

} // namespace vx16t
