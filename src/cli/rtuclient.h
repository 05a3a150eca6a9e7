#pragma once
// The command-line tool's own transport: one request, then its reply, as fast as the line allows.
// A reply is complete when it has the length that its request calls for (or an exception reply's
// five bytes); the tool never waits for the line to fall quiet.

#include "frame.h"
#include "line.h"

#include <QSerialPort>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace vx16t::cli {

struct LineSettings {
    qint32 baud = 9600;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    QSerialPort::Parity parity = QSerialPort::NoParity;
};

// "9600 8N1", as a technician reads line settings.
QString LineSettingsText(const LineSettings& line);

struct Exchange {
    enum class Outcome { Complete, TimedOut, WriteFailed, PortLost };
    Outcome outcome = Outcome::TimedOut;
    Bytes reply;                          // what came back; shorter than needed unless Complete
    std::chrono::microseconds elapsed{0}; // from the write to the end of the reply or the time-out
};

class RtuClient {
public:
    // sent is true for a request, false for the bytes of a reply.
    using FrameLog = std::function<void(bool sent, const Bytes& frame)>;

    RtuClient() = default;
    RtuClient(const RtuClient&) = delete;
    RtuClient& operator=(const RtuClient&) = delete;

    // Opens the device at the line settings, 8 data bits, no flow control, DTR and RTS on, as the
    // window opens its ports (line.h); tcp://HOST:PORT connects to a gateway instead. False with
    // the reason in errorText, in plain words for a device that another program holds.
    bool open(const QString& device, const LineSettings& line, QString* errorText);
    // Changes the rate of the open port; false when the port cannot take it.
    bool setBaudRate(qint32 baud);
    void close();
    bool isOpen() const { return m_port != nullptr; }
    // A network line (tcp://HOST:PORT): the gateway keeps its own line settings, ours do not
    // reach the module's line.
    bool isNetwork() const { return m_port && m_port->isNetwork(); }
    const LineSettings& line() const { return m_line; }

    void setFrameLog(FrameLog log) { m_log = std::move(log); }

    // Drops stale input, writes the request and collects its reply until it is complete or the
    // time-out has passed. The time-out starts once the request is written and is extended by
    // the time the reply itself takes on the line, so slow rates do not cut a reply short.
    Exchange transact(const Bytes& request, std::chrono::milliseconds timeout);

private:
    std::unique_ptr<Line> m_port;
    LineSettings m_line;
    FrameLog m_log;
};

} // namespace vx16t::cli
