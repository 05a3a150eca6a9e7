// Two figures of the port list's watcher, each against the limit it must keep:
//  - follow: from making a by-id link (to a pseudo-terminal) to the port list holding it, over
//    kRounds links; the slowest must stay within 2 s (the watcher polls once a second);
//  - idle: the process's CPU time while the watcher polls this machine's /dev and by-id
//    directory for 10 s with nothing changing; it must stay below 1 % of one core.
// Prints each figure, its limit and their ratio (below 1 passes); exits 1 when one fails.

#include "serial/portlist.h"
#include "serial/portwatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace vx16t;

namespace {

constexpr int kRounds = 10;
constexpr qint64 kFollowLimitMs = 2000;
constexpr qint64 kIdleSeconds = 10;
constexpr double kIdleLimitShare = 0.01; // of one core

double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the event loop until done() (looked at every 5 ms) or the time is up; false when the time
// ran out.
template <typename Done> bool runUntil(Done done, int timeoutMs)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(5);
    bool timedOut = false;
    QTimer::singleShot(timeoutMs, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    if (!done())
        loop.exec();
    return !timedOut || done();
}

// Runs the event loop and nothing else for a while.
void idleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);

    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::fprintf(stderr, "bench_portwatch: no pseudo-terminal\n");
        return 2;
    }
    const QString slave = QString::fromLocal8Bit(::ptsname(master));

    QTemporaryDir dir;
    PortListSources sources;
    sources.byIdDir = dir.filePath(QStringLiteral("by-id"));
    sources.systemPorts = [] {
        return QList<SystemPort>{};
    };
    QDir().mkpath(sources.byIdDir);

    // Follow: what the window does, the list made again on each change the watcher reports.
    PortWatcher watcher(sources);
    QList<PortEntry> listed;
    QObject::connect(&watcher, &PortWatcher::changed, [&] { listed = ListPorts(sources); });
    qint64 slowest = 0;
    qint64 total = 0;
    const QString link = sources.byIdDir + QStringLiteral("/usb-bench-if00-port0");
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        QFile::link(slave, link);
        if (!runUntil([&] { return listed.size() == 1; }, 10000)) {
            std::fprintf(stderr, "bench_portwatch: the link was never listed\n");
            return 2;
        }
        const qint64 took = clock.elapsed();
        slowest = std::max(slowest, took);
        total += took;
        QFile::remove(link);
        runUntil([&] { return listed.isEmpty(); }, 10000);
        // Start the next round at another point of the poll's cycle.
        idleFor(137 * (round + 1) % 1000);
    }
    std::printf("follow: slowest %lld ms, mean %lld ms over %d links; limit %lld ms; ratio %.2f\n",
                slowest, total / kRounds, kRounds, kFollowLimitMs,
                double(slowest) / double(kFollowLimitMs));

    // Idle: this machine's own directories, nothing changing.
    PortWatcher idle{PortListSources{}};
    const double before = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    idleFor(int(kIdleSeconds * 1000));
    const double used = cpuSeconds() - before;
    const double share = used / (double(wall.elapsed()) / 1000.0);
    std::printf("idle: %.1f ms CPU in %.1f s (%.3f %% of one core, both watchers); limit %.1f %%; "
                "ratio %.2f\n",
                used * 1000.0, double(wall.elapsed()) / 1000.0, share * 100.0,
                kIdleLimitShare * 100.0, share / kIdleLimitShare);
    ::close(master);
    return slowest <= kFollowLimitMs && share <= kIdleLimitShare ? 0 : 1;
}
