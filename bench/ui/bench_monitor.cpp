// What one AppendMonitor costs when the monitor holds 100 lines and after 100,000 lines have been
// logged (the box keeps the newest 10,000). Two windows, one per case, are timed in alternating
// rounds so that a busy machine disturbs both alike; each append is followed by a return to the
// event loop, as between two frames in use. Prints the median cost per append and the ratio.
//   QT_QPA_PLATFORM=offscreen bench_monitor [--no-paint]
// --no-paint leaves out the event loop (and with it the repaint of the box).

#include "uitest.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace vx16t;

namespace {

constexpr int kRounds = 300;
constexpr int kAppendsPerRound = 10;
const QString kEntry =
    QStringLiteral("接收: \r\n01 03 10 00 FA 00 FB 00 FC 00 FD 00 FE 00 FF 01 00 01 01 6E D0");

// Each entry makes two lines.
void logLines(frmMain& window, int lines)
{
    for (int i = 0; i < lines / 2; ++i)
        window.AppendMonitor(kEntry);
    QApplication::processEvents();
}

void clear(frmMain& window)
{
    window.findChild<QPlainTextEdit*>("txtMonitor")->setPlainText(QString());
}

// Microseconds of one append, over one round.
double round(frmMain& window, bool paint)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kAppendsPerRound; ++i) {
        window.AppendMonitor(kEntry);
        if (paint)
            QApplication::processEvents();
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1000.0 / kAppendsPerRound;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The mean counts the rounds in which old lines are dropped, which the median leaves out.
double mean(const std::vector<double>& values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return sum / static_cast<double>(values.size());
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const bool paint = !(argc > 1 && std::strcmp(argv[1], "--no-paint") == 0);
    test::privateConfigHome();
    test::Window shortLog({1});
    test::Window longLog({1});
    for (test::Window* w : {&shortLog, &longLog}) {
        w->make().show();
        clear(*w->window);
    }
    logLines(*longLog.window, 100000);

    std::vector<double> shortCosts;
    std::vector<double> longCosts;
    for (int r = 0; r < kRounds; ++r) {
        clear(*shortLog.window);
        logLines(*shortLog.window, 100);
        shortCosts.push_back(round(*shortLog.window, paint));
        longCosts.push_back(round(*longLog.window, paint));
    }
    std::printf("one append, %s; median and mean of %d rounds of %d appends\n",
                paint ? "with its repaint" : "without repainting", kRounds, kAppendsPerRound);
    std::printf("at 100 lines:      %8.1f us  %8.1f us\n", median(shortCosts), mean(shortCosts));
    std::printf("at 100,000 lines:  %8.1f us  %8.1f us  (the monitor holds %d lines)\n",
                median(longCosts), mean(longCosts),
                longLog.window->findChild<QPlainTextEdit*>("txtMonitor")->document()->blockCount());
    std::printf("ratio:             %8.2f     %8.2f     (goal: at most 1.5)\n",
                median(longCosts) / median(shortCosts), mean(longCosts) / mean(shortCosts));
    return 0;
}
