// vx16t-cli watch --stations over several simulated modules on one line at 115200: the time of a
// whole round (every station asked once) beside the least the line allows for it, the sum of each
// poll's request and reply on the wire, the module's turnaround and the inter-frame silence kept
// before each request.

#include "protocol/linetiming.h"
#include "sim/SimulatedLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int kBaud = 115200;
constexpr int kBaudCode115200 = 11;
// One request of 8 bytes and its reply of 5 + 2 * 8 = 21 bytes, 10 bits a byte (8N1).
constexpr int kWireBits = (8 + 21) * 10;
// A round may take this much longer than the line allows.
constexpr double kRoundLimit = 1.2;

double pollFloorMs(int turnaroundMs)
{
    return kWireBits * 1000.0 / kBaud + turnaroundMs +
           double(vx16t::InterFrameSilence(kBaud).count()) / 1000.0;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// watch --stations 1-N without a pause: the time between the last rows of consecutive rounds, as
// they arrive. Empty when the watch failed.
std::vector<double> roundTimes(const QString& device, int stations, int rounds)
{
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral(VX16T_CLI_PROGRAM),
                  {"--port", device, "--baud", QString::number(kBaud), "--stations",
                   QStringLiteral("1-%1").arg(stations), "--format", "csv", "watch", "--interval",
                   "0", "--count", QString::number(rounds + 1)});
    std::vector<double> roundEnds;
    QElapsedTimer clock;
    clock.start();
    QByteArray pending;
    int lines = 0;
    while (process.waitForReadyRead(10000)) {
        pending += process.readAllStandardOutput();
        const double now = double(clock.nsecsElapsed()) / 1e6;
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            pending.remove(0, end + 1);
            // The header first, then a row per station each round.
            if (lines > 0 && lines % stations == 0)
                roundEnds.push_back(now);
            ++lines;
        }
    }
    process.waitForFinished(10000);
    if (process.exitCode() != 0 || int(roundEnds.size()) != rounds + 1)
        return {};
    std::vector<double> times;
    for (std::size_t i = 1; i < roundEnds.size(); ++i)
        times.push_back(roundEnds[i] - roundEnds[i - 1]);
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("vx16t-cli watch --stations: a round against the line's limit"));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("rounds"), QStringLiteral("Rounds per line (default 100)."),
         QStringLiteral("n"), QStringLiteral("100")},
        {QStringLiteral("turnaround"),
         QStringLiteral("The modules' turnaround in ms (default 2, the simulated module's own)."),
         QStringLiteral("ms"), QStringLiteral("2")},
    });
    parser.process(app);
    const int rounds = std::max(1, parser.value(QStringLiteral("rounds")).toInt());
    const int turnaround = std::max(0, parser.value(QStringLiteral("turnaround")).toInt());
    const double floor = pollFloorMs(turnaround);
    std::printf("%d rounds of watch --stations 1-N at %d 8N1, simulated modules with wire timing "
                "and a %d ms turnaround;\nthe line's least per poll: %.2f ms (8 + 21 bytes, "
                "turnaround, inter-frame silence). Limit: round / line least <= %.1f.\n\n",
                rounds, kBaud, turnaround, floor, kRoundLimit);

    bool within = true;
    for (const int stations : {1, 3, 8, 16}) {
        std::vector<std::uint8_t> addresses;
        for (int s = 1; s <= stations; ++s)
            addresses.push_back(std::uint8_t(s));
        vx16t::SimulatedLine line(addresses);
        for (std::size_t i = 0; i < line.moduleCount(); ++i) {
            vx16t::SimulatedLine::LineConfig fast = line.module(i).activeConfig();
            fast.baudCode = kBaudCode115200;
            line.module(i).setConfig(fast);
        }
        line.setTurnaround(std::chrono::milliseconds(turnaround));
        line.setWireTiming(true);
        QString error;
        if (!line.start(&error)) {
            std::fprintf(stderr, "cannot start the simulated line: %s\n", qPrintable(error));
            return 1;
        }
        const std::vector<double> times = roundTimes(line.portPath(), stations, rounds);
        const double least = stations * floor;
        if (times.empty()) {
            std::printf("  %2d stations: the watch FAILED\n", stations);
            within = false;
            continue;
        }
        const double ratio = median(times) / least;
        std::printf("  %2d stations: round median %7.2f ms, line least %7.2f ms, ratio %.3f %s\n",
                    stations, median(times), least, ratio, ratio <= kRoundLimit ? "ok" : "OVER");
        within = within && ratio <= kRoundLimit;
        line.stop();
    }
    std::printf("\nevery round within %.1f of the line's least: %s\n", kRoundLimit,
                within ? "yes" : "NO");
    return within ? 0 : 1;
}
