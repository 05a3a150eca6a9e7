// Reads the eight temperatures from the simulated module many times, at 9600 and at 115200:
// vx16t-cli and mbpoll as whole processes, side by side, and vx16t-cli watch per request, each
// beside the time the bytes take on the wire; watch also against the least a poll can take.

#include "protocol/modbus.h"
#include "sim/SimulatedModule.h"
#include "turnaround.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace std::chrono_literals;

namespace {

// One request of 8 bytes and its reply of 5 + 2 * 8 = 21 bytes, 10 bits a byte (8N1).
constexpr int kWireBits = (8 + 21) * 10;

double wireMs(int baud)
{
    return kWireBits * 1000.0 / baud;
}

// The least time one poll of watch can take: the line limit (request and reply on the wire, and
// the inter-frame silence the tool keeps before each request) and the module's turnaround (9600,
// told 2 ms: 30.21 + 4.01 + 2 = 36.22 ms).
double pollFloorMs(int baud, double turnaroundMs)
{
    return wireMs(baud) + double(vx16t::InterFrameSilence(baud).count()) / 1000.0 + turnaroundMs;
}

// watch per request may take at most this much more than the floor with the module's measured
// turnaround.
constexpr double kWatchRatioLimit = 1.05;

struct Stats {
    double median = 0;
    double p99 = 0;
    int failures = 0;
};

Stats statsOf(std::vector<double> ms, int failures)
{
    Stats s;
    s.failures = failures;
    if (ms.empty())
        return s;
    std::sort(ms.begin(), ms.end());
    const auto n = ms.size();
    s.median = n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
    // Nearest rank: the smallest value at or above 99 % of the samples.
    s.p99 = ms[static_cast<std::size_t>(std::ceil(0.99 * double(n))) - 1];
    return s;
}

// The time from start to exit of one process, in ms; negative when it failed.
double timeProcess(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return -1;
    return double(clock.nsecsElapsed()) / 1e6;
}

// vx16t-cli watch without a pause: the time between consecutive rows as they arrive.
std::vector<double> watchIntervals(const QString& device, int baud, int rows, int& failures)
{
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral(VX16T_CLI_PROGRAM),
                  {"--port", device, "--baud", QString::number(baud), "--station", "1", "--format",
                   "csv", "watch", "--interval", "0", "--count", QString::number(rows + 1)});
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
            pending.remove(0, end + 1);
            if (header)
                header = false;
            else
                arrivals.push_back(now);
        }
    }
    process.waitForFinished(5000);
    if (process.exitCode() != 0 || int(arrivals.size()) != rows + 1)
        ++failures;
    std::vector<double> intervals;
    for (std::size_t i = 1; i < arrivals.size(); ++i)
        intervals.push_back(arrivals[i] - arrivals[i - 1]);
    return intervals;
}

void printRow(const char* what, const Stats& s, double wire)
{
    std::printf("  %-34s median %7.2f ms   p99 %7.2f ms   median - wire %+7.2f ms%s\n", what,
                s.median, s.p99, s.median - wire,
                s.failures ? qPrintable(QStringLiteral("   (%1 failed)").arg(s.failures)) : "");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("vx16t-cli against mbpoll on the simulated module"));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("runs"), QStringLiteral("Reads per tool and rate (default 200)."),
         QStringLiteral("n"), QStringLiteral("200")},
        {QStringLiteral("turnaround"),
         QStringLiteral("The module's turnaround in ms (default 2, the simulated module's own)."),
         QStringLiteral("ms"), QStringLiteral("2")},
    });
    parser.process(app);
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    const int turnaround = std::max(0, parser.value(QStringLiteral("turnaround")).toInt());

    const QString mbpoll = QStandardPaths::findExecutable(QStringLiteral("mbpoll"));
    if (mbpoll.isEmpty()) {
        std::fprintf(stderr, "mbpoll is not installed (scripts/deps.sh installs it)\n");
        return 1;
    }

    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("module"));
    std::printf("%d reads of the eight temperatures (station 1, registers 0x0028..0x002F) per tool "
                "and rate;\n"
                "simulated module with wire timing and a %d ms turnaround. Wire: 8 + 21 bytes, 10 "
                "bits each.\n",
                runs, turnaround);

    bool cliFaster = true;
    bool watchNearWire = true;
    for (const int baud : {9600, 115200}) {
        vx16t::SimulatedModule sim(1);
        QString error;
        const int baudCode = baud == 9600 ? 5 : 11;
        if (!sim.setConfig({1, baudCode, 0, 0}) || !sim.start(&error) ||
            !sim.link(device, &error)) {
            std::fprintf(stderr, "cannot start the simulated module: %s\n", qPrintable(error));
            return 1;
        }
        sim.setTurnaround(std::chrono::milliseconds(turnaround));
        sim.setWireTiming(true);

        const QString rate = QString::number(baud);
        const QStringList cliArgs{"--port",    device, "--baud", rate,
                                  "--station", "1",    "read",   "temps"};
        // mbpoll: RTU, station 1, holding registers from reference 41 (0x0028 + 1), eight of them,
        // one poll, 8N1 (its own default parity is even).
        const QStringList mbpollArgs{"-m", "rtu", "-a", "1",  "-b", rate, "-P", "none",
                                     "-t", "4",   "-r", "41", "-c", "8",  "-1", device};
        std::vector<double> cliMs;
        std::vector<double> mbpollMs;
        int cliFailures = 0;
        int mbpollFailures = 0;
        // Alternate the two, so that a busy moment of the machine falls on both alike.
        for (int i = 0; i < runs; ++i) {
            if (const double ms = timeProcess(QStringLiteral(VX16T_CLI_PROGRAM), cliArgs); ms >= 0)
                cliMs.push_back(ms);
            else
                ++cliFailures;
            if (const double ms = timeProcess(mbpoll, mbpollArgs); ms >= 0)
                mbpollMs.push_back(ms);
            else
                ++mbpollFailures;
        }
        // Measured before and after watch, so that a machine that got busier in between weighs on
        // the limit as on watch.
        const double before = vx16t::bench::MeasuredTurnaroundMs(device, baud);
        int watchFailures = 0;
        const std::vector<double> watchMs = watchIntervals(device, baud, runs, watchFailures);
        const double after = vx16t::bench::MeasuredTurnaroundMs(device, baud);
        const double measured = before < 0 || after < 0 ? -1 : (before + after) / 2;

        const double wire = wireMs(baud);
        const Stats cli = statsOf(cliMs, cliFailures);
        const Stats mb = statsOf(mbpollMs, mbpollFailures);
        const Stats watch = statsOf(watchMs, watchFailures);
        std::printf("\n%d baud: wire time %.2f ms\n", baud, wire);
        printRow("vx16t-cli read temps (process)", cli, wire);
        printRow("mbpoll -1 (process)", mb, wire);
        printRow("vx16t-cli watch (per request)", watch, wire);
        const double told = pollFloorMs(baud, turnaround);
        const double floor = pollFloorMs(baud, measured);
        const double ratio = watch.median / floor;
        std::printf("  module turnaround: told %d ms, measured %.2f ms (a bare master's median "
                    "exchange less the wire time)\n",
                    turnaround, measured);
        std::printf("  watch per request / (line limit + told turnaround) (%.2f ms): %.3f\n", told,
                    watch.median / told);
        std::printf("  watch per request / (line limit + measured turnaround) (%.2f ms): %.3f, "
                    "limit %.2f\n",
                    floor, ratio, kWatchRatioLimit);
        cliFaster = cliFaster && cli.failures == 0 && mb.failures == 0 && cli.median < mb.median;
        watchNearWire =
            watchNearWire && watch.failures == 0 && measured >= 0 && ratio <= kWatchRatioLimit;
        sim.stop();
    }
    std::printf("\nvx16t-cli median below mbpoll's at both rates: %s\n", cliFaster ? "yes" : "NO");
    std::printf("watch within %.2f x (line limit + measured turnaround) at both rates: %s\n",
                kWatchRatioLimit, watchNearWire ? "yes" : "NO");
    return 0;
}
