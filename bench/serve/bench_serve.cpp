// vx16t-serve over 1, 4 and 16 simulated lines of 8 modules at 115200, every line polled without
// a pause and published to a real Mosquitto. For each count: the mean round of each line (from
// the polls counted on /metrics over a window) against the round of one line polled alone and
// against the floor the wire sets, and the service's CPU time per poll. Passes when every line's
// round is within 1.1 times the lone line's and the CPU per poll at 16 lines is within 1.3 times
// that at 1.

#include "plant.h"
#include "protocol/modbus.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <memory>
#include <unistd.h>

using namespace vx16t::test;

namespace {

constexpr int kBaud = 115200;
constexpr int kModules = 8;
constexpr int kTurnaroundMs = 2; // the simulated module's default
constexpr int kWindowMs = 10000;

// One poll as the wire allows it: request (8 bytes) and reply (21), 10 bits a byte, the module's
// turnaround and the inter-frame silence before the request.
double pollFloorMs()
{
    return (8 + 21) * 10 * 1000.0 / kBaud + kTurnaroundMs +
           double(vx16t::InterFrameSilence(kBaud).count()) / 1000.0;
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Broker broker(dir.path());
    if (!dir.isValid() || !broker.start()) {
        std::fprintf(stderr, "bench_serve: no broker (mosquitto)\n");
        return 2;
    }
    const double floorMs = kModules * pollFloorMs();
    std::printf("16 lines x %d modules at %d: one round on the wire takes at least %.2f ms\n",
                kModules, kBaud, floorMs);
    std::printf("%6s %14s %14s %12s %12s %14s\n", "lines", "round mean ms", "round worst ms",
                "x wire", "x alone", "CPU/poll us");
    Run alone;
    bool pass = true;
    for (int lines : {1, 4, 16}) {
        const Run r = run(lines, dir.path(), broker.port());
        if (!r.ok) {
            std::printf("%6d failed (see %s)\n", lines, qPrintable(dir.path()));
            dir.setAutoRemove(false);
            return 2;
        }
        if (lines == 1)
            alone = r;
        const double againstAlone = r.worstRoundMs / alone.meanRoundMs;
        std::printf("%6d %14.2f %14.2f %12.2f %12.2f %14.1f\n", lines, r.meanRoundMs,
                    r.worstRoundMs, r.worstRoundMs / floorMs, againstAlone,
                    r.cpuPerPollMs * 1000.0);
        pass = pass && againstAlone <= 1.1;
        if (lines == 16) {
            const double cpuRatio = r.cpuPerPollMs / alone.cpuPerPollMs;
            std::printf("CPU per poll at 16 lines / at 1 line: %.2f (limit 1.3)\n", cpuRatio);
            pass = pass && cpuRatio <= 1.3;
        }
    }
    std::printf("%s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
