#pragma once
// The module our programs talk to in the peer tests, in three kinds that must look the same to
// them: our simulator with wire time (a module on a real line), our simulator without it, and
// pymodbus's RTU server (modbus_module_server.py, a Modbus server we did not write) on one end of
// a socat pair of pseudo-terminals. The last two answer at once, as every peer on a
// pseudo-terminal or a virtual null-modem pair does. Each holds the same ModuleContent; device()
// is what our programs open. The test target defines VX16T_PYMODBUS_SERVER, the script's path.

#include "protocol/registers.h"
#include "sim/SimulatedModule.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vx16t::test {

// What the module holds, in register values (tenths of a degree for temperatures and offsets).
struct ModuleContent {
    std::uint8_t station = 7;
    int baudCode = kBaudCode9600;
    std::array<std::int16_t, reg::kChannels> reported{253,  250,   -5,     kNoReading,
                                                      1000, 32767, -32768, 1};
    std::array<std::int16_t, reg::kChannels> offsets{-15, 5, 0, 0, 10, 0, 0, -1};
    std::array<std::uint16_t, reg::kChannels> types{0, 1, 2, 3, 4, 5, 6, 7};
    std::int16_t moduleTemp = 315;
    std::uint16_t id = 4660;
    // For pymodbus only, set over the registers above: runs of values from a first register, as
    // a register store holds whatever it is given (an unset one holds 0 everywhere) and our
    // simulator keeps to the module's lists.
    std::vector<std::pair<std::uint16_t, std::vector<std::uint16_t>>> storeOnly;
};

// The module's baud code for a line rate; -1 for a rate the module cannot run at.
inline int BaudCodeOf(qint32 rate)
{
    for (std::size_t i = 0; i < kBaudCodeEntries.size(); ++i) {
        if (kBaudCodeEntries[i].rate == rate)
            return int(i);
    }
    return -1;
}

// socat's pair of pseudo-terminals with pymodbus serving the module on its far end.
class PymodbusModule {
public:
    PymodbusModule() = default;
    ~PymodbusModule() { stop(); }
    PymodbusModule(const PymodbusModule&) = delete;
    PymodbusModule& operator=(const PymodbusModule&) = delete;

    // Debian's own interpreter, which its python3-pymodbus is installed for (a python3 earlier
    // on PATH, such as a virtual environment's, may not have it).
    static QString python()
    {
        const QString system = QStringLiteral("/usr/bin/python3");
        return QFileInfo::exists(system)
                   ? system
                   : QStandardPaths::findExecutable(QStringLiteral("python3"));
    }

    // Starts socat and the server at the station and rate; true once the server has opened its
    // end. False with what went wrong (and the programs' own words) in error.
    bool start(const ModuleContent& content, qint32 rate, QString* error)
    {
        if (!m_dir.isValid()) {
            *error = QStringLiteral("no temporary folder for the pseudo-terminals' links");
            return false;
        }
        m_device = m_dir.filePath(QStringLiteral("module"));
        const QString far = m_dir.filePath(QStringLiteral("server"));
        const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
        if (socat.isEmpty()) {
            *error = QStringLiteral("no socat here (scripts/deps.sh installs it)");
            return false;
        }
        m_socat.setStandardOutputFile(m_dir.filePath(QStringLiteral("socat.log")));
        m_socat.setStandardErrorFile(m_dir.filePath(QStringLiteral("socat.log")));
        m_socat.start(socat, {QStringLiteral("PTY,link=%1,raw,echo=0").arg(m_device),
                              QStringLiteral("PTY,link=%1,raw,echo=0").arg(far)});
        QElapsedTimer clock;
        clock.start();
        while (!(QFileInfo::exists(m_device) && QFileInfo::exists(far))) {
            if (clock.elapsed() > kStartTimeoutMs || m_socat.waitForFinished(20)) {
                *error = QStringLiteral("socat made no pair: ") + log("socat.log");
                stop();
                return false;
            }
        }

        QStringList arguments{QStringLiteral(VX16T_PYMODBUS_SERVER),
                              QStringLiteral("--port"),
                              far,
                              QStringLiteral("--station"),
                              QString::number(content.station),
                              QStringLiteral("--baud"),
                              QString::number(rate)};
        for (const auto& [first, values] : registerRuns(content)) {
            QStringList texts;
            for (std::uint16_t value : values)
                texts << QString::number(value);
            arguments << QStringLiteral("--registers")
                      << QStringLiteral("%1=%2").arg(first).arg(texts.join(QLatin1Char(',')));
        }
        m_server.setStandardErrorFile(m_dir.filePath(QStringLiteral("server.log")));
        m_server.start(python(), arguments);
        while (!m_server.canReadLine()) {
            if (clock.elapsed() > kStartTimeoutMs || !m_server.waitForReadyRead(100)) {
                if (m_server.state() == QProcess::NotRunning || clock.elapsed() > kStartTimeoutMs) {
                    *error = QStringLiteral("pymodbus did not start: ") + log("server.log");
                    stop();
                    return false;
                }
            }
        }
        if (m_server.readLine().trimmed() != "ready") {
            *error = QStringLiteral("pymodbus did not start: ") + log("server.log");
            stop();
            return false;
        }
        return true;
    }

    const QString& device() const { return m_device; }

    // The server first, so that it does not see its port go; then the pair.
    void stop()
    {
        for (QProcess* process : {&m_server, &m_socat}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(10000)) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
    }

private:
    static constexpr int kStartTimeoutMs = 20000; // generous for a loaded machine

    // The registers as runs of consecutive values from a first register, as the script takes
    // them.
    static std::vector<std::pair<std::uint16_t, std::vector<std::uint16_t>>>
    registerRuns(const ModuleContent& c)
    {
        const auto raw = [](std::int16_t value) {
            return static_cast<std::uint16_t>(value);
        };
        std::vector<std::uint16_t> temps, offsets;
        for (std::size_t i = 0; i < reg::kChannels; ++i) {
            temps.push_back(raw(c.reported[i]));
            offsets.push_back(raw(c.offsets[i]));
        }
        std::vector<std::pair<std::uint16_t, std::vector<std::uint16_t>>> runs{
            {reg::kModuleTemp, {raw(c.moduleTemp)}},
            // station, baud code, (unused), ID, stop code, parity code: 1 stop bit, no parity
            {reg::kStation, {c.station, std::uint16_t(c.baudCode), 0, c.id, 0, 0}},
            {reg::kTempFirst, temps},
            {reg::kOffsetFirst, offsets},
            {reg::kTypeFirst, {c.types.begin(), c.types.end()}}};
        // The script sets the runs in their order: these last, over the others.
        runs.insert(runs.end(), c.storeOnly.begin(), c.storeOnly.end());
        return runs;
    }

    QString log(const char* name) const
    {
        QFile file(m_dir.filePath(QString::fromLatin1(name)));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

    QTemporaryDir m_dir;
    QString m_device;
    QProcess m_socat;
    QProcess m_server;
};

// One of the three kinds, started with the content at a rate.
class ModulePeer {
public:
    enum class Kind { WireTimedSimulator, Simulator, Pymodbus };

    static const char* name(Kind kind)
    {
        switch (kind) {
        case Kind::WireTimedSimulator:
            return "wire-timed simulator";
        case Kind::Simulator:
            return "simulator without wire time";
        case Kind::Pymodbus:
            return "pymodbus";
        }
        return "";
    }

    // Gives what failed; empty once the module answers on device().
    QString start(Kind kind, const ModuleContent& content, qint32 rate)
    {
        using namespace std::chrono_literals;
        QString error;
        if (kind == Kind::Pymodbus) {
            m_pymodbus = std::make_unique<PymodbusModule>();
            if (!m_pymodbus->start(content, rate, &error))
                return error;
            m_device = m_pymodbus->device();
            return {};
        }
        m_simulator = std::make_unique<SimulatedModule>(3);
        m_simulator->setWireTiming(kind == Kind::WireTimedSimulator);
        m_simulator->setDriftInterval(0ms);
        if (!m_simulator->setConfig({.station = content.station,
                                     .baudCode = content.baudCode,
                                     .stopCode = 0,
                                     .parityCode = 0}))
            return QStringLiteral("the simulator cannot run at these settings");
        for (int ch = 1; ch <= reg::kChannels; ++ch) {
            const auto i = std::size_t(ch - 1);
            const bool open = content.reported[i] == kNoReading;
            m_simulator->setChannelOpen(ch, open);
            m_simulator->setOffset(ch, content.offsets[i]);
            m_simulator->setRawTemperature(
                ch, open ? 0 : static_cast<std::int16_t>(content.reported[i] - content.offsets[i]));
            m_simulator->setThermocoupleType(ch, content.types[i]);
        }
        m_simulator->setModuleTemperature(content.moduleTemp);
        m_simulator->setRandomId(content.id);
        m_device = m_dir.filePath(QStringLiteral("module"));
        if (!m_dir.isValid() || !m_simulator->start(&error) || !m_simulator->link(m_device, &error))
            return error.isEmpty() ? QStringLiteral("the simulator did not start") : error;
        return {};
    }

    const QString& device() const { return m_device; }

private:
    QTemporaryDir m_dir;
    QString m_device;
    std::unique_ptr<SimulatedModule> m_simulator;
    std::unique_ptr<PymodbusModule> m_pymodbus;
};

} // namespace vx16t::test
