// The trend of several modules on one line at "as fast as the line allows": three and eight
// simulated modules (the simulator's line, with wire timing) at 115200 baud, every station asked
// once a round. Prints the mean round time beside the round's line limit, the sum over its
// exchanges of request and reply on the wire (10 bits a byte), the module's turnaround (3.5
// characters) and the 3.5 characters of silence after the reply, and their ratio.
//   QT_QPA_PLATFORM=offscreen build/<dir>/bench/trend/bench_rounds [--rounds N]

#include "protocol/modbus.h"
#include "serial/LineQueue.h"
#include "serial/QtSioLibrary.h"
#include "serial/cComm.h"
#include "sim/SimulatedLine.h"
#include "trend/LinePollSource.h"
#include "trend/TrendWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <numeric>
#include <vector>

using namespace std::chrono_literals;
using namespace vx16t;

namespace {

constexpr std::int32_t kBaud = 115200;
constexpr int kBaudCode115200 = 11;
// The read of CH1..CH8: 8 bytes out, 5 + 2 * 8 = 21 back.
constexpr std::size_t kRequestBytes = 8;
constexpr std::size_t kReplyBytes = 21;

double exchangeLimitMs()
{
    return (double(WireTimeMicros(kRequestBytes + kReplyBytes, kBaud)) +
            2.0 * double(InterFrameSilence(kBaud).count())) /
           1000.0;
}

struct Run {
    double roundMs = -1;
    int failures = 0;
    int rounds = 0;
};

Run measure(std::size_t modules, int rounds, const QString& grab)
{
    Run run;
    std::vector<std::uint8_t> stations(modules);
    std::iota(stations.begin(), stations.end(), std::uint8_t{1});
    SimulatedLine line(stations);
    for (std::size_t i = 0; i < modules; ++i) {
        SimulatedLine::LineConfig config = line.module(i).activeConfig();
        config.baudCode = kBaudCode115200;
        if (!line.module(i).setConfig(config))
            return run;
    }
    line.setWireTiming(true);
    // Each module answers once the request has been followed by its 3.5 characters of silence,
    // as the limit reckons.
    line.setTurnaround(InterFrameSilence(kBaud));
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("line"));
    QString error;
    if (!line.start(&error) || !line.link(link, &error)) {
        std::fprintf(stderr, "cannot start the simulated line: %s\n", qPrintable(error));
        return run;
    }

    PortMap map;
    map.setDevice(1, link);
    QtSioLibrary library(map);
    SteadyTickCounter ticks;
    QTimer pollTimer;
    cComm comm(library, ticks);
    comm.InitObject(&pollTimer);
    LineQueue queue(comm, ticks, &pollTimer);
    if (comm.OpenComm(1, kBaud, 0, 0) != cComm::kOpened)
        return run;
    LinePollSource source(queue);
    // A round ends with the last station's result.
    std::vector<double> roundEnds;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QObject::connect(&source, &TrendSource::pollResult, &source, [&](const PollResult& r) {
        run.failures += r.kind != PollKind::Ok;
        if (r.station != stations.back())
            return;
        roundEnds.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (int(roundEnds.size()) >= rounds)
            loop.quit();
    });
    TrendWindow window(source);
    window.setStations(stations);
    window.setIntervalIndex(0); // as fast as the line allows
    window.show();              // drawn as the technician sees it
    window.start();
    QTimer::singleShot(120'000, &loop, &QEventLoop::quit);
    loop.exec();
    if (!grab.isEmpty()) {
        window.redrawNow();
        if (!window.grab().save(grab, "PNG"))
            std::fprintf(stderr, "cannot write %s\n", qPrintable(grab));
    }
    window.pause();
    comm.CloseComm();
    constexpr std::size_t kWarmUp = 3;
    run.rounds = int(roundEnds.size());
    if (roundEnds.size() >= kWarmUp + 2)
        run.roundMs =
            (roundEnds.back() - roundEnds[kWarmUp]) / double(roundEnds.size() - 1 - kWarmUp);
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("Rounds per line (default 200)."),
                      QStringLiteral("n"), QStringLiteral("200")});
    parser.addOption({QStringLiteral("grab"),
                      QStringLiteral("Saves the trend window of eight modules as a PNG."),
                      QStringLiteral("png")});
    parser.process(app);
    const int rounds = std::max(10, parser.value(QStringLiteral("rounds")).toInt());

    const double exchange = exchangeLimitMs();
    std::printf("%d rounds of CH1..CH8 of every module, %d baud, simulated modules with wire "
                "timing answering 3.5 characters after the request.\nLine limit of one exchange: "
                "request + reply on the wire (10 bits a byte) + 2 x 3.5 characters = %.2f ms.\n",
                rounds, kBaud, exchange);
    bool within = true;
    for (const std::size_t modules : {std::size_t{3}, std::size_t{8}}) {
        const Run run = measure(modules, rounds,
                                modules == 8 ? parser.value(QStringLiteral("grab")) : QString());
        const double limit = exchange * double(modules);
        const double ratio = run.roundMs / limit;
        std::printf("\n%zu modules: round limit %.2f ms, round %.2f ms, ratio %.3f%s\n", modules,
                    limit, run.roundMs, ratio,
                    run.failures
                        ? qPrintable(QStringLiteral("   (%1 polls failed)").arg(run.failures))
                        : "");
        within = within && run.roundMs > 0 && ratio <= 1.2 && run.failures == 0;
    }
    std::printf("\nround within 1.2 x the line limit for three and eight modules: %s\n",
                within ? "yes" : "NO");
    return within ? 0 : 1;
}
