// vx16t-serve over 1, 4 and 16 simulated lines of 8 modules at 115200, every line polled without
// a pause and published to a real Mosquitto. For each count: the mean round of each line (from
// the polls counted on /metrics over a window) against the round of one line polled alone, and
// against the least a round can take: the bytes on the wire, the silence before each request and
// the modules' turnaround, both as the simulated modules were told it and as a bare master
// measures it on every line at once before and after the service's run. And the service's CPU
// time per poll. Passes when every line's round is within 1.1 times the lone line's and the CPU
// per poll at 16 lines is within 1.3 times that at 1. With --runs N every count is run N times
// and the spread of the figures is given.

#include "plant.h"
#include "protocol/modbus.h"
#include "turnaround.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>
#include <unistd.h>

using namespace vx16t::test;

namespace {

constexpr int kBaud = 115200;
constexpr int kModules = 8;
constexpr int kToldTurnaroundMs = 2; // the simulated module's default
constexpr int kWindowMs = 10000;
// Exchanges of the bare master on each line before and after a run: about half a second.
constexpr int kTurnaroundExchanges = 100;
// The most a round may take beside the least with the measured turnaround, as for the other
// serial benchmarks; told, not part of the pass.
constexpr double kRatioLimit = 1.05;

// One poll as the wire allows it: request (8 bytes) and reply (21), 10 bits a byte, the module's
// turnaround and the inter-frame silence before the request.
double pollFloorMs(double turnaroundMs)
{
    return (8 + 21) * 10 * 1000.0 / kBaud + turnaroundMs +
           double(vx16t::InterFrameSilence(kBaud).count()) / 1000.0;
}

// The modules' turnaround measured on every line at once (as the service polls them, so that as
// many simulated modules are busy as in the run): the mean of the lines' medians; negative when a
// line did not answer.
double measuredTurnaroundMs(const std::vector<std::unique_ptr<SimOnPty>>& sims)
{
    std::vector<double> medians(sims.size(), -1);
    std::vector<std::thread> masters;
    for (std::size_t i = 0; i < sims.size(); ++i)
        masters.emplace_back([&medians, &sims, i] {
            medians[i] =
                vx16t::bench::MeasuredTurnaroundMs(sims[i]->device(), kBaud, kTurnaroundExchanges);
        });
    for (std::thread& master : masters)
        master.join();
    double sum = 0;
    for (const double median : medians) {
        if (median < 0)
            return -1;
        sum += median;
    }
    return sum / double(medians.size());
}

// utime + stime of a process, in ms.
double cpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / ticks;
}

// vx16t_polls_total summed by line.
std::map<QString, double> pollsByLine(const QString& url)
{
    QProcess curl;
    curl.start("curl", {"-sf", url});
    curl.waitForFinished(10000);
    std::map<QString, double> polls;
    static const QRegularExpression row(
        R"re(^vx16t_polls_total\{line="([^"]+)",station="\d+"\} ([0-9.e+]+)$)re",
        QRegularExpression::MultilineOption);
    auto matches = row.globalMatch(QString::fromUtf8(curl.readAllStandardOutput()));
    while (matches.hasNext()) {
        const auto match = matches.next();
        polls[match.captured(1)] += match.captured(2).toDouble();
    }
    return polls;
}

struct Run {
    double worstRoundMs = 0;
    double meanRoundMs = 0;
    double cpuPerPollMs = 0;
    double turnaroundMs = -1; // measured, the mean of before and after
    bool ok = false;
};

Run run(int lines, const QString& dir, quint16 brokerPort)
{
    Run result;
    std::vector<std::unique_ptr<SimOnPty>> sims;
    QString config = QStringLiteral(R"({"lines":[)");
    for (int i = 0; i < lines; ++i) {
        sims.push_back(std::make_unique<SimOnPty>());
        if (!sims.back()->start(
                {"--stations", "1,2,3,4,5,6,7,8", "--baud", QString::number(kBaud)}))
            return result;
        config +=
            QStringLiteral(R"(%1{"name":"l%2","port":"%3","baud":%4,)"
                           R"("stations":[1,2,3,4,5,6,7,8],"interval_ms":0,"timeout_ms":100})")
                .arg(i ? "," : "")
                .arg(i)
                .arg(sims.back()->device())
                .arg(kBaud);
    }
    config += QStringLiteral(R"(],"mqtt":{"host":"127.0.0.1","port":%1,"client_id":"bench%2"}})")
                  .arg(brokerPort)
                  .arg(lines);
    const QString configPath = dir + QStringLiteral("/plant%1.json").arg(lines);
    QFile file(configPath);
    if (!file.open(QIODevice::WriteOnly))
        return result;
    file.write(config.toUtf8());
    file.close();

    // Measured before and after the service's run, so that a machine that got busier in between
    // weighs on the limit as on the run.
    const double turnaroundBefore = measuredTurnaroundMs(sims);

    QProcess service;
    service.setStandardErrorFile(dir + QStringLiteral("/serve%1.log").arg(lines));
    const quint16 metricsPort = FreePort();
    service.start(VX16T_SERVE_PROGRAM, {"--config", configPath, "--metrics",
                                        QStringLiteral("127.0.0.1:%1").arg(metricsPort)});
    if (!service.waitForStarted(10000) || !WaitForListener(metricsPort, 10000))
        return result;
    const QString url = QStringLiteral("http://127.0.0.1:%1/metrics").arg(metricsPort);
    QTest::qWait(2000); // every line open and settled
    const auto before = pollsByLine(url);
    const double cpuBefore = cpuMs(service.processId());
    QTest::qWait(kWindowMs);
    const auto after = pollsByLine(url);
    const double cpuAfter = cpuMs(service.processId());
    service.terminate();
    service.waitForFinished(20000);
    const double turnaroundAfter = measuredTurnaroundMs(sims);
    if (turnaroundBefore < 0 || turnaroundAfter < 0)
        return result;
    result.turnaroundMs = (turnaroundBefore + turnaroundAfter) / 2;

    double allPolls = 0;
    double roundSum = 0;
    for (int i = 0; i < lines; ++i) {
        const QString name = QStringLiteral("l%1").arg(i);
        const double polls =
            after.count(name) && before.count(name) ? after.at(name) - before.at(name) : 0;
        if (polls <= 0)
            return result;
        allPolls += polls;
        const double roundMs = kWindowMs / (polls / kModules);
        roundSum += roundMs;
        result.worstRoundMs = std::max(result.worstRoundMs, roundMs);
    }
    result.meanRoundMs = roundSum / lines;
    result.cpuPerPollMs = (cpuAfter - cpuBefore) / allPolls;
    result.ok = true;
    return result;
}

// The median and the spread of a figure over the runs.
struct Spread {
    double median = 0, low = 0, high = 0;
};

Spread spreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return {n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2, values.front(),
            values.back()};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("vx16t-serve over 1, 4 and 16 simulated lines and a real broker"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("runs"),
                      QStringLiteral("Runs of every line count (default 1), with their spread."),
                      QStringLiteral("n"), QStringLiteral("1")});
    parser.process(app);
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());

    QTemporaryDir dir;
    Broker broker(dir.path());
    if (!dir.isValid() || !broker.start()) {
        std::fprintf(stderr, "bench_serve: no broker (mosquitto)\n");
        return 2;
    }
    const double toldFloorMs = kModules * pollFloorMs(kToldTurnaroundMs);
    std::printf("%d modules a line at %d: one round takes at least %.2f ms on the wire with the "
                "told %d ms turnaround;\nthe measured turnaround is a bare master's on every line "
                "at once, before and after the run. Ratios are of the worst line's round.\n",
                kModules, kBaud, toldFloorMs, kToldTurnaroundMs);
    std::printf("%4s %6s %14s %14s %12s %10s %12s %10s %12s\n", "run", "lines", "round mean ms",
                "round worst ms", "turnaround", "x told", "x measured", "x alone", "CPU/poll us");
    const std::vector<int> counts{1, 4, 16};
    std::map<int, std::vector<double>> toldRatios, measuredRatios, aloneRatios, cpus;
    std::vector<double> cpuRatios;
    bool pass = true;
    for (int k = 1; k <= runs; ++k) {
        Run alone;
        for (const int lines : counts) {
            const Run r = run(lines, dir.path(), broker.port());
            if (!r.ok) {
                std::printf("%4d %6d failed (see %s)\n", k, lines, qPrintable(dir.path()));
                dir.setAutoRemove(false);
                return 2;
            }
            if (lines == 1)
                alone = r;
            const double againstAlone = r.worstRoundMs / alone.meanRoundMs;
            const double againstTold = r.worstRoundMs / toldFloorMs;
            const double againstMeasured =
                r.worstRoundMs / (kModules * pollFloorMs(r.turnaroundMs));
            std::printf("%4d %6d %14.2f %14.2f %9.2f ms %10.3f %12.3f %10.3f %12.1f\n", k, lines,
                        r.meanRoundMs, r.worstRoundMs, r.turnaroundMs, againstTold, againstMeasured,
                        againstAlone, r.cpuPerPollMs * 1000.0);
            toldRatios[lines].push_back(againstTold);
            measuredRatios[lines].push_back(againstMeasured);
            aloneRatios[lines].push_back(againstAlone);
            cpus[lines].push_back(r.cpuPerPollMs * 1000.0);
            pass = pass && againstAlone <= 1.1;
            if (lines == 16) {
                const double cpuRatio = r.cpuPerPollMs / alone.cpuPerPollMs;
                std::printf("     CPU per poll at 16 lines / at 1 line: %.2f (limit 1.3)\n",
                            cpuRatio);
                cpuRatios.push_back(cpuRatio);
                pass = pass && cpuRatio <= 1.3;
            }
        }
    }
    bool withinMeasured = true;
    for (const int lines : counts)
        withinMeasured = withinMeasured && spreadOf(measuredRatios[lines]).high <= kRatioLimit;
    if (runs > 1) {
        std::printf("\nover %d runs, median [lowest..highest]:\n", runs);
        const auto show = [](const char* what, const std::vector<double>& values,
                             const char* format) {
            const Spread s = spreadOf(values);
            std::printf("  %-12s", what);
            std::printf(format, s.median, s.low, s.high);
        };
        for (const int lines : counts) {
            std::printf("%6d lines\n", lines);
            show("x told", toldRatios[lines], "%.3f [%.3f..%.3f]\n");
            show("x measured", measuredRatios[lines], "%.3f [%.3f..%.3f]\n");
            show("x alone", aloneRatios[lines], "%.3f [%.3f..%.3f]\n");
            show("CPU/poll us", cpus[lines], "%.1f [%.1f..%.1f]\n");
        }
        show("CPU 16/1", cpuRatios, "%.2f [%.2f..%.2f]\n");
    }
    std::printf("every line's round within %.2f x (wire + measured turnaround): %s\n", kRatioLimit,
                withinMeasured ? "yes" : "NO");
    std::printf("%s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
