// vx16t-cli as a whole process, started and ended many times: --version against a program's
// quickest start (mbpoll -V, a C program on libmodbus; vx16t-sim --version, ours on Qt Core
// alone), and one `read id` against mbpoll reading the same register from the simulated module
// with the wire's timing, at 9600 and at 115200. Each pair is run in turn, so that a busy moment
// of the machine falls on both alike; the figures are medians of the wall time from the start to
// the end of the process, with its CPU time beside.

#include "sim/SimulatedModule.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double wallMs = 0;
    double cpuMs = 0;
    bool ok = false;
};

double nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One run of `command`, its output thrown away: spawned directly (no shell, no Qt in between),
// timed from the spawn to the reaping, its CPU time as the kernel counted it.
Run runOnce(const QStringList& command)
{
    std::vector<std::string> words;
    for (const QString& word : command)
        words.push_back(word.toStdString());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    const double start = nowMs();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.wallMs = nowMs() - start;
    const auto ms = [](const timeval& t) {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Figures {
    QString name;
    QStringList command;
    std::vector<double> wall, cpu;
    int failures = 0;
};

// Runs every command in turn, `runs` times, after one run of each not counted.
void runInTurn(std::vector<Figures>& all, int runs)
{
    for (Figures& f : all)
        runOnce(f.command);
    for (int i = 0; i < runs; ++i) {
        for (Figures& f : all) {
            const Run run = runOnce(f.command);
            if (!run.ok) {
                ++f.failures;
                continue;
            }
            f.wall.push_back(run.wallMs);
            f.cpu.push_back(run.cpuMs);
        }
    }
}

// The shared libraries the loader maps for a program at its start.
int librariesAtStart(const QString& program)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {program});
    if (!ldd.waitForFinished(10000))
        return -1;
    return int(QString::fromLocal8Bit(ldd.readAllStandardOutput()).count(QLatin1Char('\n')));
}

void print(const Figures& f)
{
    std::printf("  %-40s wall %7.2f ms   cpu %7.2f ms%s\n", qPrintable(f.name), median(f.wall),
                median(f.cpu),
                f.failures ? qPrintable(QStringLiteral("   (%1 failed)").arg(f.failures)) : "");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("vx16t-cli's start and one read, as processes"));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("runs"), QStringLiteral("Runs of each command (default 200)."),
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
    const QString cli = QStringLiteral(VX16T_CLI_PROGRAM);
    const QString sim = QStringLiteral(VX16T_SIM_PROGRAM);

    // The start: the least a program does, print its version and end.
    constexpr double kStartLimit = 2.5;
    std::vector<Figures> start{
        {QStringLiteral("vx16t-cli --version"), {cli, QStringLiteral("--version")}, {}, {}, 0},
        {QStringLiteral("mbpoll -V"), {mbpoll, QStringLiteral("-V")}, {}, {}, 0},
        {QStringLiteral("vx16t-sim --version"), {sim, QStringLiteral("--version")}, {}, {}, 0},
    };
    std::printf("%d runs of each, in turn. Shared libraries at start: vx16t-cli %d, mbpoll %d, "
                "vx16t-sim %d.\n\nstart:\n",
                runs, librariesAtStart(cli), librariesAtStart(mbpoll), librariesAtStart(sim));
    runInTurn(start, runs);
    for (const Figures& f : start)
        print(f);
    const double startRatio = median(start[0].wall) / median(start[1].wall);
    std::printf("  vx16t-cli / mbpoll %.2f (limit %.1f): %s;  vx16t-cli / vx16t-sim %.2f\n",
                startRatio, kStartLimit, startRatio <= kStartLimit ? "within" : "ABOVE",
                median(start[0].wall) / median(start[2].wall));
    // What Qt Core's own start weighs on this machine: no program on it can start quicker.
    std::printf("  vx16t-sim / mbpoll %.2f (a program on Qt Core alone)\n",
                median(start[2].wall) / median(start[1].wall));

    // One read of the module's identifier (holding register 0x0021), as a whole process.
    constexpr double kReadLimit = 1.0;
    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("module"));
    bool within = startRatio <= kStartLimit;
    for (const int baud : {9600, 115200}) {
        vx16t::SimulatedModule module(1);
        QString error;
        if (!module.setConfig({1, baud == 9600 ? 5 : 11, 0, 0}) || !module.start(&error) ||
            !module.link(device, &error)) {
            std::fprintf(stderr, "cannot start the simulated module: %s\n", qPrintable(error));
            return 1;
        }
        module.setTurnaround(std::chrono::milliseconds(turnaround));
        module.setWireTiming(true);
        const QString rate = QString::number(baud);
        // mbpoll: RTU, station 1, one holding register at reference 34 (0x0021 + 1), one poll,
        // 8N1 (its own default parity is even).
        std::vector<Figures> read{
            {QStringLiteral("vx16t-cli read id"),
             {cli, "--port", device, "--baud", rate, "--station", "1", "read", "id"},
             {},
             {},
             0},
            {QStringLiteral("mbpoll -1 (the same register)"),
             {mbpoll, "-m", "rtu", "-a", "1", "-b", rate, "-P", "none", "-t", "4", "-r", "34", "-c",
              "1", "-1", device},
             {},
             {},
             0},
        };
        runInTurn(read, runs);
        std::printf("\nread id at %d baud, the module's turnaround %d ms:\n", baud, turnaround);
        for (const Figures& f : read)
            print(f);
        const double ratio = median(read[0].wall) / median(read[1].wall);
        std::printf("  vx16t-cli / mbpoll %.2f (limit %.1f): %s\n", ratio, kReadLimit,
                    ratio <= kReadLimit ? "within" : "ABOVE");
        within = within && ratio <= kReadLimit && read[0].failures == 0 && read[1].failures == 0;
        module.stop();
    }
    std::printf("\nevery ratio within its limit: %s\n", within ? "yes" : "NO");
    return 0;
}
