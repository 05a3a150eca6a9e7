// Applies a whole profile (every key; the station, the eight types and the eight offsets differ,
// so the module is restarted and the line reopened at its new station) to the simulated module at
// 9600 with vx16t-cli, as a whole process, and sets the time beside the sum of its exchanges:
// each request and reply on the wire (10 bits a byte), the module's turnaround before each reply
// and the inter-frame silence the tool keeps before each request and after each open. Prints
// the ratio of the median run to that sum against the limit of 1.3.
// Usage: bench_profile [--runs N]

#include "protocol/modbus.h"
#include "sim/SimulatedModule.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int kBaud = 9600;
constexpr int kTurnaroundMs = 2;
constexpr double kLimit = 1.3;

const char* const kProfile = R"({"version":1,"station":9,"baud":9600,"stop":1,"parity":"none",
"types":["J","R","S","T","E","B","N","K"],"offsets":[0.1,0.2,0.3,0.4,-0.1,-0.2,-0.3,-0.4]})";

void reset(vx16t::SimulatedModule& sim)
{
    vx16t::SimulatedLine::LineConfig config;
    sim.setConfig(config);
    for (int ch = 1; ch <= 8; ++ch) {
        sim.setOffset(ch, 0);
        sim.setThermocoupleType(ch, 0);
    }
    sim.clearReceivedFrames();
}

double wireMs(qsizetype bytes)
{
    return double(vx16t::WireTimeMicros(std::size_t(bytes), kBaud)) / 1000.0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"runs", "runs (default 5)", "N", "5"});
    parser.process(app);
    const int runs = std::max(1, parser.value("runs").toInt());

    QTemporaryDir dir;
    const QString link = dir.filePath("module");
    const QString profile = dir.filePath("profile.json");
    QFile file(profile);
    if (!file.open(QIODevice::WriteOnly) || file.write(kProfile) < 0)
        return 2;
    file.close();

    vx16t::SimulatedModule sim(5);
    QString error;
    if (!sim.start(&error) || !sim.link(link, &error)) {
        std::fprintf(stderr, "bench_profile: %s\n", qPrintable(error));
        return 2;
    }
    sim.setDriftInterval(0ms);
    sim.setTurnaround(std::chrono::milliseconds(kTurnaroundMs));
    sim.setWireTiming(true); // replies come when the bytes would have crossed a real line

    std::vector<double> taken;
    std::vector<double> sums;
    for (int run = 0; run < runs; ++run) {
        reset(sim);
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer clock;
        clock.start();
        process.start(QStringLiteral(VX16T_CLI_PROGRAM),
                      {"--port", link, "--station", "1", "profile", "apply", profile});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            std::fprintf(stderr, "bench_profile: the apply failed: %s\n",
                         process.readAllStandardError().constData());
            return 1;
        }
        taken.push_back(double(clock.nsecsElapsed()) / 1e6);
        const QList<QByteArray> requests = sim.receivedFrames();
        const QList<QByteArray> replies = sim.sentReplies();
        const double silence = double(vx16t::InterFrameSilence(kBaud).count()) / 1000.0;
        double sum = 2 * silence; // the settle after the first open and after the reopen
        for (const QByteArray& request : requests)
            sum += wireMs(request.size()) + silence;
        for (const QByteArray& reply : replies)
            sum += wireMs(reply.size()) + kTurnaroundMs;
        sums.push_back(sum);
        std::printf("run %d: %.1f ms, %lld requests, %lld replies, exchanges %.1f ms\n", run + 1,
                    taken.back(), static_cast<long long>(requests.size()),
                    static_cast<long long>(replies.size()), sum);
    }
    std::sort(taken.begin(), taken.end());
    const double median = taken[taken.size() / 2];
    const double sum = sums.front();
    const double ratio = median / sum;
    std::printf("profile apply at %d: median %.1f ms, sum of exchanges %.1f ms, ratio %.2f "
                "(limit %.1f): %s\n",
                kBaud, median, sum, ratio, kLimit, ratio <= kLimit ? "ok" : "over");
    return ratio <= kLimit ? 0 : 1;
}
