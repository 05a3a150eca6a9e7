// The live trend at "as fast as the line allows" against the simulated module, at 9600 and
// 115200 baud: the mean time from one poll's result to the next, beside the line limit (request
// and reply on the wire and the 3.5-character silence on each side of the reply), and the same
// for vx16t-cli watch --interval 0 on the same module in the same run.
//   QT_QPA_PLATFORM=offscreen build/<dir>/bench/trend/bench_line [--polls N] [--grab PNG]

#include "protocol/modbus.h"
#include "serial/LineQueue.h"
#include "serial/QtSioLibrary.h"
#include "serial/cComm.h"
#include "sim/SimulatedModule.h"
#include "trend/LinePollSource.h"
#include "trend/TrendWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <vector>

using namespace std::chrono_literals;
using namespace vx16t;

namespace {

// The read of CH1..CH8: 8 bytes out, 5 + 2 * 8 = 21 back.
constexpr std::size_t kRequestBytes = 8;
constexpr std::size_t kReplyBytes = 21;

// 9600: (8 + 21) * 10 / 9600 = 30.21 ms on the wire + 2 * 4.01 ms = 38.23 ms.
// 115200: 2.52 ms + 2 * 1.75 ms (the fixed silence above 19200) = 6.02 ms.
double lineLimitMs(std::int32_t baud)
{
    return (double(WireTimeMicros(kRequestBytes + kReplyBytes, baud)) +
            2.0 * double(InterFrameSilence(baud).count())) /
           1000.0;
}

// Mean ms between consecutive arrivals, the first few left out (the start of a run).
double meanPeriod(const std::vector<double>& arrivals)
{
    constexpr std::size_t kWarmUp = 3;
    if (arrivals.size() < kWarmUp + 2)
        return -1;
    return (arrivals.back() - arrivals[kWarmUp]) / double(arrivals.size() - 1 - kWarmUp);
}

double trendPeriod(const QString& link, std::int32_t baud, int polls, int& failures,
                   const QString& grab)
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
    });
    TrendWindow window(source);
    window.setIntervalIndex(0); // as fast as the line allows
    window.show();              // drawn as the technician sees it
    window.start();
    QTimer::singleShot(120'000, &loop, &QEventLoop::quit);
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
    parser.addOption({QStringLiteral("grab"),
                      QStringLiteral("Saves the trend window after the 9600 baud run as a PNG."),
                      QStringLiteral("png")});
    parser.process(app);
    const int polls = std::max(10, parser.value(QStringLiteral("polls")).toInt());

    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("module"));
    std::printf("%d polls of CH1..CH8 (station 1) per program and rate; simulated module with wire "
                "timing, answering 3.5 characters after the request.\nLine limit: request + reply "
                "on the wire (10 bits a byte) + 2 x 3.5 characters (1.75 ms each above 19200).\n",
                polls);
    bool within = true;
    for (const std::int32_t baud : {9600, 115200}) {
        SimulatedModule sim(1);
        QString error;
        const int baudCode = baud == 9600 ? 5 : 11;
        if (!sim.setConfig({1, baudCode, 0, 0}) || !sim.start(&error) || !sim.link(link, &error)) {
            std::fprintf(stderr, "cannot start the simulated module: %s\n", qPrintable(error));
            return 1;
        }
        sim.setWireTiming(true);
        // The module answers once the request has been followed by its 3.5 characters of
        // silence, as the limit reckons.
        sim.setTurnaround(InterFrameSilence(baud));
        const double limit = lineLimitMs(baud);
        int trendFailures = 0;
        int watchFailures = 0;
        const double trend =
            trendPeriod(link, baud, polls, trendFailures,
                        baud == 9600 ? parser.value(QStringLiteral("grab")) : QString());
        const double watch = watchPeriod(link, baud, polls, watchFailures);
        std::printf("\n%d baud: line limit %.2f ms\n", baud, limit);
        std::printf(
            "  trend (尽快)               period %7.2f ms   ratio %.3f%s\n", trend, trend / limit,
            trendFailures ? qPrintable(QStringLiteral("   (%1 failed)").arg(trendFailures)) : "");
        std::printf(
            "  vx16t-cli watch --interval 0 period %5.2f ms   ratio %.3f%s\n", watch, watch / limit,
            watchFailures ? qPrintable(QStringLiteral("   (%1 failed)").arg(watchFailures)) : "");
        within = within && trend > 0 && trend / limit <= 1.2 && trendFailures == 0;
        sim.stop();
    }
    std::printf("\ntrend within 1.2 x the line limit at both rates: %s\n", within ? "yes" : "NO");
    return 0;
}
