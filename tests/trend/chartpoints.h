#pragma once
// What a trend's chart shows, for the tests that look at it: the gaps in a line and the pixels of
// a line's colour.

#include <QColor>
#include <QLineSeries>
#include <cmath>

namespace vx16t::test {

// The points of a line that break it: a gap is drawn as a point without a value.
inline int NanPoints(const QLineSeries* series)
{
    int n = 0;
    for (const QPointF& p : series->points())
        n += std::isnan(p.y()) ? 1 : 0;
    return n;
}

// Whether a pixel shows the line's colour, full or blended with the white background by
// antialiasing: it lies on the way from white to the colour, at least a third of it.
inline bool OfColour(QColor pixel, QColor line)
{
    const double d[3] = {255.0 - line.red(), 255.0 - line.green(), 255.0 - line.blue()};
    const double p[3] = {255.0 - pixel.red(), 255.0 - pixel.green(), 255.0 - pixel.blue()};
    const double t =
        (p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) / (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    double residual = 0;
    for (int i = 0; i < 3; ++i)
        residual += (p[i] - t * d[i]) * (p[i] - t * d[i]);
    return t > 0.33 && std::sqrt(residual) < 40;
}

} // namespace vx16t::test
