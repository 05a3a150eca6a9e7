// How long a scan of one port takes against the time its steps are described to take. The
// simulated module sits at 115200, the last rate, so every rate of the list is tried: each attempt
// that nothing answers waits its reply time-out, the quiet gap and one poll; the answered one and
// its confirming second probe take at most as long, and the reply is taken 300 ms after its quiet
// gap. Around them the scan's fixed steps: 300 ms before the first attempt and 10 ms between two.
// Anything the scan spends beyond that (a margin, slow steps) shows in the ratio; the goal is at
// most 1.1.
//   build/<dir>/bench/autodetect/bench_scan [runs]   (3 runs unless given)

#include "autodetect/cAutoComm.h"
#include "protocol/probe.h"
#include "protocol/registers.h"
#include "serial/QtSioLibrary.h"
#include "serial/cComm.h"
#include "serial/portmap.h"
#include "serial/ticks.h"
#include "sim/SimulatedModule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace vx16t;
using namespace std::chrono_literals;

namespace {

constexpr double kGoal = 1.1;
constexpr std::int32_t kModuleRate = 115200;
constexpr int kPort = 1;

int moduleBaudCode(std::int32_t rate)
{
    for (std::size_t code = 0; code < kBaudCodeEntries.size(); ++code) {
        if (kBaudCodeEntries[code].rate == rate)
            return static_cast<int>(code);
    }
    return -1;
}

// The described time of a scan of one port with the module at the last rate, in ms.
std::int64_t describedMs(const cAutoComm& detector)
{
    const auto step = [](std::chrono::milliseconds ms) {
        return static_cast<std::int64_t>(ms.count());
    };
    std::int64_t total = step(cAutoComm::kStepInterval); // StartAutoDetect to the first attempt
    const std::vector<std::int32_t>& rates = detector.BaudList();
    for (std::size_t i = 0; i < rates.size(); ++i) {
        if (i > 0)
            total += step(cAutoComm::kNextAttemptDelay);
        if (rates[i] == 56000)
            continue; // the port object refuses it: the attempt ends without waiting
        total += detector.AttemptWait(rates[i]);
    }
    // The found attempt: its reply is taken 300 ms after the quiet gap, then the second probe
    // waits at most one more attempt's time, and its answer is taken 10 ms after its quiet gap.
    total += step(cAutoComm::kStepInterval) + detector.AttemptWait(kModuleRate) +
             step(cAutoComm::kNextAttemptDelay);
    return total;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    QTemporaryDir links;
    SimulatedModule module(1);
    module.setDriftInterval(0ms);
    SimulatedModule::LineConfig config;
    config.baudCode = moduleBaudCode(kModuleRate);
    QString error;
    const QString link = links.filePath(QStringLiteral("COM1"));
    if (!links.isValid() || !module.setConfig(config) || !module.start(&error) ||
        !module.link(link, &error)) {
        std::fprintf(stderr, "bench_scan: no simulated module: %s\n", qPrintable(error));
        return 2;
    }
    PortMap map;
    map.setDevice(kPort, link);
    QtSioLibrary sio(map);
    SteadyTickCounter ticks;
    QTimer poll;
    cComm comm(sio, ticks);
    comm.InitObject(&poll);
    const Bytes probe = *FrameFromCommandText(ProbeCommandText());

    std::vector<double> ratios;
    std::int64_t described = 0;
    for (int run = 0; run < runs; ++run) {
        cAutoComm detector(cAutoComm::Plan{cAutoComm::Plan{}.BaudList, kPort, kPort});
        std::int32_t foundAt = 0;
        QObject::connect(&detector, &cAutoComm::RecvData, &detector,
                         [&](Bytes&, bool&) { foundAt = detector.Baudrate(); });
        QEventLoop loop;
        QObject::connect(&detector, &cAutoComm::AllOK, &loop, &QEventLoop::quit);
        QTimer scanTimer;
        detector.InitComm(&comm, &scanTimer, probe);
        described = describedMs(detector);
        QElapsedTimer clock;
        clock.start();
        detector.StartAutoDetect();
        loop.exec();
        const qint64 measured = clock.elapsed();
        if (foundAt != kModuleRate) {
            std::fprintf(stderr, "bench_scan: the module was not found at %d (found at %d)\n",
                         kModuleRate, foundAt);
            return 1;
        }
        const double ratio = static_cast<double>(measured) / static_cast<double>(described);
        ratios.push_back(ratio);
        std::printf("run %d: %lld ms measured, %lld ms described, ratio %.3f\n", run + 1,
                    static_cast<long long>(measured), static_cast<long long>(described), ratio);
    }
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2];
    std::printf("scan of one port, module at %d: median ratio %.3f of the described %lld ms "
                "(goal at most %.2f): %s\n",
                kModuleRate, median, static_cast<long long>(described), kGoal,
                median <= kGoal ? "met" : "missed");
    return 0;
}
