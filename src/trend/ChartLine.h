#pragma once
// The line the chart draws for one channel over a down-sampled view: the points handed to Qt
// Charts, whose cost of laying out and painting a line grows with its points.

#include "trend/TrendStore.h"

#include <QList>
#include <QPointF>

namespace vx16t {

// Each column's min and max at the column's middle (one point when they agree), a NaN point after
// a column where a gap lies, which Qt Charts leaves undrawn. A stretch of a single point between
// gaps is drawn as a short dash, one column wide, so that it shows. Within a level stretch only
// its first and last points are kept: the points between lie on the line between them, so the
// line looks the same, and every column's min and max, and the newest column's, stay on it.
QList<QPointF> ChartLine(const DownSampled& d, int channel);

} // namespace vx16t
