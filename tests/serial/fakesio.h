#pragma once
// The serial library fake of all tests (the only fake, at the sio_* boundary): ports that open,
// scripted results, the bytes written and the bytes the line brings in, and a record of every
// call.

#include "serial/sio.h"
#include "serial/ticks.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace vx16t::test {

struct SioCall {
    QString name;
    std::vector<std::int32_t> args;
};

class FakeSio final : public SioLibrary {
public:
    QSet<int> ports{1, 3};  // port numbers that open
    QSet<int> busyPorts;    // ports that another program holds: sio_open answers kSioBusy
    QSet<int> refusedRates; // library rate codes that sio_ioctl refuses
    std::int32_t ioctlResult = 0;
    std::int32_t flowctrlResult = 0;
    std::int32_t dtrResult = 0;
    std::int32_t rtsResult = 0;
    std::int32_t reportedBaud = 9600;
    std::int32_t writeTimeoutMs = 100;     // the library's current total write time-out
    std::int32_t writeTimeoutAtWrite = -1; // as it stood during the last write
    std::int32_t forcedWriteResult = 1;    // 1: write all bytes; otherwise returned as it is
    bool failWrites = false;               // every write fails (kSioFailed)
    bool lost = false;                     // the open port's device has gone away
    QByteArray incoming;                   // arrived on the line; reads take up to their size
    QList<QByteArray> writes;              // every write, in order
    std::vector<SioCall> calls;
    std::set<std::int32_t> openPorts;
    int openPort = 0; // the port opened last and still open; 0: none
    int lastOpened = 0;
    int lastRateCode = -1;
    int lastMode = -1;

    QStringList callNames() const
    {
        QStringList names;
        for (const SioCall& call : calls)
            names << call.name;
        return names;
    }
    // The arguments of the last call of that name; empty when there was none.
    std::vector<std::int32_t> lastArgs(const QString& name) const
    {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->name == name)
                return it->args;
        }
        return {};
    }
    int count(const QString& name) const { return int(callNames().count(name)); }

    std::int32_t sio_open(std::int32_t port) override
    {
        record("sio_open", {port});
        if (busyPorts.contains(port))
            return kSioBusy;
        if (!ports.contains(port) || openPorts.count(port))
            return kSioFailed;
        openPorts.insert(port);
        openPort = port;
        lastOpened = port;
        return kSioOk;
    }
    std::int32_t sio_close(std::int32_t port) override
    {
        record("sio_close", {port});
        lost = false;
        if (port == openPort)
            openPort = 0;
        return openPorts.erase(port) ? kSioOk : kSioBadPort;
    }
    std::int32_t sio_ioctl(std::int32_t port, std::int32_t baudCode, std::int32_t mode) override
    {
        record("sio_ioctl", {port, baudCode, mode});
        lastRateCode = baudCode;
        lastMode = mode;
        return refusedRates.contains(baudCode) ? kSioFailed : ioctlResult;
    }
    std::int32_t sio_flowctrl(std::int32_t port, std::int32_t mode) override
    {
        record("sio_flowctrl", {port, mode});
        return flowctrlResult;
    }
    std::int32_t sio_DTR(std::int32_t port, std::int32_t state) override
    {
        record("sio_DTR", {port, state});
        return dtrResult;
    }
    std::int32_t sio_RTS(std::int32_t port, std::int32_t state) override
    {
        record("sio_RTS", {port, state});
        return rtsResult;
    }
    std::int32_t sio_write(std::int32_t port, const char* data, std::int32_t len) override
    {
        record("sio_write", {port, len});
        writeTimeoutAtWrite = writeTimeoutMs;
        if (failWrites)
            return kSioFailed;
        writes << QByteArray(data, len);
        return forcedWriteResult == 1 ? len : forcedWriteResult;
    }
    std::int32_t sio_read(std::int32_t port, char* buffer, std::int32_t len) override
    {
        record("sio_read", {port, len});
        if (!openPorts.count(port))
            return kSioBadPort;
        if (lost)
            return kSioPortLost;
        const auto n = static_cast<std::int32_t>(std::min<qsizetype>(len, incoming.size()));
        std::memcpy(buffer, incoming.constData(), static_cast<std::size_t>(n));
        incoming.remove(0, n);
        return n;
    }
    std::int32_t sio_flush(std::int32_t port, std::int32_t func) override
    {
        record("sio_flush", {port, func});
        if (!openPorts.count(port))
            return kSioBadPort;
        if (func == kSioFlushInput || func == kSioFlushBoth)
            incoming.clear(); // what has arrived is gone
        return kSioOk;
    }
    std::int32_t sio_getbaud(std::int32_t port) override
    {
        record("sio_getbaud", {port});
        return reportedBaud;
    }
    std::int32_t sio_GetWriteTimeouts(std::int32_t port, std::int32_t& totalMs) override
    {
        record("sio_GetWriteTimeouts", {port});
        totalMs = writeTimeoutMs;
        return kSioOk;
    }
    std::int32_t sio_SetWriteTimeouts(std::int32_t port, std::int32_t totalMs) override
    {
        record("sio_SetWriteTimeouts", {port, totalMs});
        writeTimeoutMs = totalMs;
        return kSioOk;
    }

private:
    void record(const char* name, std::vector<std::int32_t> args)
    {
        calls.push_back({QString::fromLatin1(name), std::move(args)});
    }
};

// A tick counter that moves only when the test says so.
class FakeTicks final : public TickCounter {
public:
    std::uint32_t value = 0;
    std::uint32_t now() override { return value; }
};

} // namespace vx16t::test
