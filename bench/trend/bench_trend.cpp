// What one trend update costs when the run holds 8 x 1,000 points and when it holds
// 8 x 100,000: ten polls appended, the chart down-sampled and redrawn, and the chart view painted
// (grabbed off screen). Two windows of the same size, one per case, are timed in alternating
// rounds so that a busy machine disturbs both alike. Prints the median cost of an update and the
// ratio, whose limit is 2: the down-sampled chart has one min/max pair per pixel column however
// long the run. For scale it also prints one paint of the long run's points handed to Qt Charts
// as they are.
//   QT_QPA_PLATFORM=offscreen bench_trend [ROUNDS]

#include "faketrendsource.h"
#include "trend/TrendWindow.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <QLineSeries>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace vx16t;

namespace {

constexpr int kShortRun = 1000;
constexpr int kLongRun = 100000;
constexpr int kPollsPerUpdate = 10;
constexpr double kLimit = 2.0;

// A slow wave with noise on each channel, CH8 open now and then.
PollResult Poll(test::FakeTrendSource& source, int i)
{
    PollResult r = source.next();
    for (int c = 0; c < reg::kChannels; ++c) {
        const double celsius = 20 + 8 * c + 5 * std::sin(i / 5000.0 + c) + (i * 7919 % 13) / 10.0;
        r.tenths[static_cast<std::size_t>(c)] =
            static_cast<std::int16_t>(std::lround(celsius * 10));
    }
    if (i % 1000 < 20)
        r.tenths[7] = kNoReading;
    return r;
}

struct Case {
    test::FakeTrendSource source;
    TrendWindow window{source, nullptr, kLongRun + 10000};
    int polls = 0;

    explicit Case(int initial)
    {
        window.resize(1100, 620);
        window.show();
        window.start();
        while (polls < initial)
            source.answer(Poll(source, polls++));
        window.redrawNow();
        QApplication::processEvents();
    }
    // Microseconds of one update.
    double update()
    {
        QElapsedTimer timer;
        timer.start();
        for (int k = 0; k < kPollsPerUpdate; ++k)
            source.answer(Poll(source, polls++));
        window.redrawNow();
        const QPixmap shot = window.findChild<QChartView*>("chart")->grab();
        const double us = static_cast<double>(timer.nsecsElapsed()) / 1000.0;
        return shot.isNull() ? 0 : us;
    }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One paint of the long run's points, all of them, in eight plain series.
double rawPaint()
{
    QChart* chart = new QChart;
    test::FakeTrendSource source;
    std::vector<QList<QPointF>> lines(reg::kChannels);
    for (int i = 0; i < kLongRun; ++i) {
        const PollResult r = Poll(source, i);
        for (int c = 0; c < reg::kChannels; ++c)
            lines[static_cast<std::size_t>(c)] << QPointF(
                static_cast<double>(r.timeMs), r.tenths[static_cast<std::size_t>(c)] / 10.0);
    }
    for (const QList<QPointF>& points : lines) {
        auto* series = new QLineSeries;
        series->replace(points);
        chart->addSeries(series);
    }
    chart->createDefaultAxes();
    QChartView view(chart);
    view.setRenderHint(QPainter::Antialiasing);
    view.resize(770, 560);
    view.show();
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    const QPixmap shot = view.grab();
    return shot.isNull() ? 0 : static_cast<double>(timer.nsecsElapsed()) / 1000.0;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 41;
    Case shortRun(kShortRun);
    Case longRun(kLongRun);
    // A first update of each, outside the timing: caches, glyphs.
    shortRun.update();
    longRun.update();

    std::vector<double> shortCosts;
    std::vector<double> longCosts;
    for (int r = 0; r < rounds; ++r) {
        shortCosts.push_back(shortRun.update());
        longCosts.push_back(longRun.update());
    }
    const double ratio = median(longCosts) / median(shortCosts);
    std::printf("one update (%d polls in, chart redrawn and painted); median of %d rounds\n",
                kPollsPerUpdate, rounds);
    std::printf("at 8 x %6d points:  %9.1f us\n", kShortRun, median(shortCosts));
    std::printf("at 8 x %6d points:  %9.1f us\n", kLongRun, median(longCosts));
    std::printf("ratio:                 %9.2f     (limit: %.1f) %s\n", ratio, kLimit,
                ratio <= kLimit ? "ok" : "OVER");
    std::printf("for scale, one paint of 8 x %d points without down-sampling: %.1f us\n", kLongRun,
                rawPaint());
    return ratio <= kLimit ? 0 : 1;
}
