// The live trend at "as fast as the line allows" against the simulated module, at 9600 and
// 115200 baud: the mean time from one poll's result to the next, beside the line limit (request
// and reply on the wire and the 3.5-character silence before each request) and the module's
// turnaround as a bare master measures it on the same line, and the same for vx16t-cli watch
// --interval 0 on the same module in the same run.
//   QT_QPA_PLATFORM=offscreen build/<dir>/bench/trend/bench_line [--polls N] [--grab PNG]
//       [--noise TENTHS] [--baud 9600|115200]

#include "protocol/modbus.h"
#include "serial/LineQueue.h"
#include "serial/QtSioLibrary.h"
#include "serial/cComm.h"
#include "sim/SimulatedModule.h"
#include "trend/LinePollSource.h"
#include "trend/TrendWindow.h"
#include "turnaround.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace std::chrono_literals;
using namespace vx16t;

namespace {

// The read of CH1..CH8: 8 bytes out, 5 + 2 * 8 = 21 back.
constexpr std::size_t kRequestBytes = 8;
constexpr std::size_t kReplyBytes = 21;

// 9600: (8 + 21) * 10 / 9600 = 30.21 ms on the wire + 4.01 ms = 34.22 ms.
// 115200: 2.52 ms + 1.75 ms (the fixed silence above 19200) = 4.27 ms.
double lineLimitMs(std::int32_t baud)
{
    return (double(WireTimeMicros(kRequestBytes + kReplyBytes, baud)) +
            double(InterFrameSilence(baud).count())) /
           1000.0;
}

// The most a poll may take beside the line limit and the module's measured turnaround.
constexpr double kRatioLimit = 1.05;

// Mean ms between consecutive arrivals, the first few left out (the start of a run).
double meanPeriod(const std::vector<double>& arrivals)
{
    constexpr std::size_t kWarmUp = 3;
    if (arrivals.size() < kWarmUp + 2)
        return -1;
    return (arrivals.back() - arrivals[kWarmUp]) / double(arrivals.size() - 1 - kWarmUp);
}

// The trend's poll period: with its window drawn as the technician sees it, or (`drawn` false)
// its poll loop alone, asking again through the event loop as the window does.
double trendPeriod(const QString& link, std::int32_t baud, int polls, int& failures,
                   const QString& grab, bool drawn = true)
{
    PortMap map;
    map.setDevice(1, link);
    QtSioLibrary library(map);
    SteadyTickCounter ticks;
    QTimer pollTimer;
    cComm comm(library, ticks);
    comm.InitObject(&pollTimer);
    LineQueue queue(comm, ticks, &pollTimer);
    if (comm.OpenComm(1, baud, 0, 0) != cComm::kOpened)
        return -1;
    LinePollSource source(queue);
    std::vector<double> arrivals;
    QElapsedTimer clock;
    clock.start();
    // A plain event loop, as the tool runs one: QTest::qWait would sleep between its rounds.
    QEventLoop loop;
    QObject::connect(&source, &TrendSource::pollResult, &source, [&](const PollResult& r) {
        arrivals.push_back(double(clock.nsecsElapsed()) / 1e6);
        failures += r.kind != PollKind::Ok;
        if (int(arrivals.size()) >= polls)
            loop.quit();
        else if (!drawn)
            QTimer::singleShot(0, &source, [&source] { source.requestPoll(1); });
    });
    QTimer::singleShot(120'000, &loop, &QEventLoop::quit);
    if (!drawn) {
        source.requestPoll(1);
        loop.exec();
        comm.CloseComm();
        return meanPeriod(arrivals);
    }
    TrendWindow window(source);
    window.setIntervalIndex(0); // as fast as the line allows
    window.show();              // drawn as the technician sees it
    window.start();
    loop.exec();
    if (!grab.isEmpty()) { // still polling
        window.redrawNow();
        if (!window.grab().save(grab, "PNG"))
            std::fprintf(stderr, "cannot write %s\n", qPrintable(grab));
    }
    window.pause();
    comm.CloseComm();
    return meanPeriod(arrivals);
}

double watchPeriod(const QString& link, std::int32_t baud, int polls, int& failures)
{
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral(VX16T_CLI_PROGRAM),
                  {"--port", link, "--baud", QString::number(baud), "--station", "1", "--format",
                   "csv", "watch", "--interval", "0", "--count", QString::number(polls)});
    std::vector<double> arrivals;
    QElapsedTimer clock;
    clock.start();
    QByteArray pending;
    bool header = true;
    while (process.waitForReadyRead(5000)) {
        pending += process.readAllStandardOutput();
        const double now = double(clock.nsecsElapsed()) / 1e6;
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray row = pending.left(end);
            pending.remove(0, end + 1);
            if (header) {
                header = false;
                continue;
            }
            arrivals.push_back(now);
            failures += row.endsWith(",,,,,,,,");
        }
    }
    process.waitForFinished(5000);
    if (process.exitCode() != 0 || int(arrivals.size()) != polls)
        ++failures;
    return meanPeriod(arrivals);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("polls"),
                      QStringLiteral("Polls per program and rate (default 300)."),
                      QStringLiteral("n"), QStringLiteral("300")});
    parser.addOption(
        {QStringLiteral("noise"),
         QStringLiteral("Each reading within +-n tenths of the temperature, at random, "
                        "so that the lines change at every poll (default 0)."),
         QStringLiteral("n"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("baud"),
                      QStringLiteral("Only this rate, 9600 or 115200 (default both)."),
                      QStringLiteral("rate")});
    parser.addOption({QStringLiteral("grab"),
                      QStringLiteral("Saves the trend window after the first rate's run as a PNG."),
                      QStringLiteral("png")});
    parser.process(app);
    const int polls = std::max(10, parser.value(QStringLiteral("polls")).toInt());
    const int noise = std::clamp(parser.value(QStringLiteral("noise")).toInt(), 0, 100);
    std::vector<std::int32_t> bauds{9600, 115200};
    if (parser.isSet(QStringLiteral("baud")))
        bauds = {parser.value(QStringLiteral("baud")).toInt() == 9600 ? 9600 : 115200};

    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("module"));
    std::printf("%d polls of CH1..CH8 (station 1) per program and rate; simulated module with wire "
                "timing, told to answer 3.5 characters after the request.\nLine limit: request + "
                "reply on the wire (10 bits a byte) + 3.5 characters (1.75 ms above 19200); the "
                "module's turnaround measured by a bare master on the same line.\n",
                polls);
    if (noise > 0)
        std::printf("Each reading within +-%d tenths of the temperature, at random.\n", noise);
    bool within = true;
    bool drawnWithin = true;
    for (const std::int32_t baud : bauds) {
        SimulatedModule sim(1);
        QString error;
        const int baudCode = baud == 9600 ? 5 : 11;
        if (!sim.setConfig({1, baudCode, 0, 0}) || !sim.start(&error) || !sim.link(link, &error)) {
            std::fprintf(stderr, "cannot start the simulated module: %s\n", qPrintable(error));
            return 1;
        }
        sim.setWireTiming(true);
        for (int channel = 1; channel <= reg::kChannels; ++channel)
            sim.setNoise(channel, noise);
        // The module answers once the request has been followed by its 3.5 characters of
        // silence, as the limit reckons.
        sim.setTurnaround(InterFrameSilence(baud));
        // Measured before and after the runs, so that a machine that got busier in between
        // weighs on the limit as on the runs.
        const double before = vx16t::bench::MeasuredTurnaroundMs(link, baud);
        int loopFailures = 0;
        int trendFailures = 0;
        int watchFailures = 0;
        const double pollLoop = trendPeriod(link, baud, polls, loopFailures, QString(), false);
        const double trend =
            trendPeriod(link, baud, polls, trendFailures,
                        baud == bauds.front() ? parser.value(QStringLiteral("grab")) : QString());
        const double watch = watchPeriod(link, baud, polls, watchFailures);
        const double after = vx16t::bench::MeasuredTurnaroundMs(link, baud);
        const double turnaround = before < 0 || after < 0 ? -1 : (before + after) / 2;
        const double limit = lineLimitMs(baud) + turnaround;
        std::printf("\n%d baud: line limit %.2f ms + measured turnaround %.2f ms = %.2f ms\n", baud,
                    lineLimitMs(baud), turnaround, limit);
        std::printf("  trend's poll loop alone    period %7.2f ms   ratio %.3f%s\n", pollLoop,
                    pollLoop / limit,
                    loopFailures ? qPrintable(QStringLiteral("   (%1 failed)").arg(loopFailures))
                                 : "");
        std::printf(
            "  trend (尽快), window drawn period %7.2f ms   ratio %.3f%s\n", trend, trend / limit,
            trendFailures ? qPrintable(QStringLiteral("   (%1 failed)").arg(trendFailures)) : "");
        std::printf(
            "  vx16t-cli watch --interval 0 period %5.2f ms   ratio %.3f%s\n", watch, watch / limit,
            watchFailures ? qPrintable(QStringLiteral("   (%1 failed)").arg(watchFailures)) : "");
        within = within && turnaround >= 0 && pollLoop > 0 && pollLoop / limit <= kRatioLimit &&
                 loopFailures == 0 && watch > 0 && watch / limit <= kRatioLimit &&
                 watchFailures == 0;
        drawnWithin =
            drawnWithin && trend > 0 && trend / limit <= kRatioLimit && trendFailures == 0;
        sim.stop();
    }
    std::printf("\nthe trend's poll loop and watch within %.2f x (line limit + measured "
                "turnaround) at both rates: %s\n",
                kRatioLimit, within ? "yes" : "NO");
    std::printf("the trend with its window drawn within %.2f x: %s\n", kRatioLimit,
                drawnWithin ? "yes" : "NO");
    return 0;
}
