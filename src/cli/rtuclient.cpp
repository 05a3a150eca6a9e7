/*
 * Opens a line and runs one request and its reply at a time over it, finding the end of a reply by
 * its length. open() hands the line to m_port only once it is configured, and transact() needs
 * that port. m_line holds the settings in use, from whose rate transact() works out how long the
 * bytes take. Complete speaks of length only: the CRC and the station are not checked here.
 */
#include "rtuclient.h"

#include "rtu.h"

#include <QElapsedTimer>

namespace vx16t::cli {

namespace {

using namespace std::chrono;

} // namespace

// Any parity but odd and even is shown as N, and any stop setting but two as 1.
QString LineSettingsText(const LineSettings& line)
{
    const char parity = line.parity == QSerialPort::OddParity    ? 'O'
                        : line.parity == QSerialPort::EvenParity ? 'E'
                                                                 : 'N';
    return QStringLiteral("%1 8%2%3")
        .arg(line.baud)
        .arg(QLatin1Char(parity))
        .arg(line.stopBits == QSerialPort::TwoStop ? 2 : 1);
}

bool RtuClient::open(const QString& device, const LineSettings& line, QString* errorText)
{
    // The old line is released first, so the same device can be opened again. After a failure the
    // client stays closed.
    close();
    m_line = line;
    Line::Opened opened = Line::open(device);
    switch (opened.error) {
    case LineError::None:
        break;
    case LineError::Busy:
        *errorText = QStringLiteral("串口被其他程序占用 (the port is in use by another program)");
        return false;
    case LineError::NoDevice:
        *errorText =
            opened.reason.isEmpty() ? QStringLiteral("设备不存在 (no such device)") : opened.reason;
        return false;
    case LineError::Unreachable:
        *errorText = QStringLiteral("无法连接网关 %1: %2 (cannot reach the gateway)")
                         .arg(device, opened.reason);
        return false;
    default:
        *errorText = opened.reason;
        return false;
    }
    LineConfig config;
    config.rate = line.baud;
    config.parity = line.parity;
    config.stopBits = line.stopBits;
    // opened still owns the line here, so a refusal closes it on return.
    if (!opened.line->configure(config)) {
        *errorText = QStringLiteral("串口不接受线路设置: %1 (line settings refused)")
                         .arg(opened.line->errorString());
        return false;
    }
    m_port = std::move(opened.line);
    return true;
}

bool RtuClient::setBaudRate(qint32 baud)
{
    if (!m_port || !m_port->setRate(baud))
        return false;
    // Changed only after the port took the rate, because the deadline in transact() is computed
    // from it.
    m_line.baud = baud;
    return true;
}

void RtuClient::close()
{
    m_port.reset();
}

Exchange RtuClient::transact(const Bytes& request, milliseconds timeout)
{
    Exchange exchange;
    if (!m_port) {
        exchange.outcome = Exchange::Outcome::WriteFailed;
        return exchange;
    }
    // Bytes left from an earlier exchange would be counted as the start of this reply.
    m_port->clearInput();

    QElapsedTimer clock;
    clock.start();
    const Line::Written written = m_port->write(reinterpret_cast<const char*>(request.data()),
                                                qint64(request.size()), int(timeout.count()));
    if (written != Line::Written::All) {
        exchange.outcome = written == Line::Written::Lost ? Exchange::Outcome::PortLost
                                                          : Exchange::Outcome::WriteFailed;
        return exchange;
    }
    if (m_log)
        m_log(true, request);

    // Time for both frames on the wire is added to the time-out: 200 ms with 8 ms for the request
    // and 20 ms for the reply gives 228 ms, counted from the end of the write.
    const auto replyWire = microseconds(WireTimeMicros(ExpectedReplyLength(request), m_line.baud));
    const auto requestWire = microseconds(WireTimeMicros(request.size(), m_line.baud));
    const qint64 deadlineNs = clock.nsecsElapsed() +
                              duration_cast<nanoseconds>(timeout + requestWire + replyWire).count();

    std::size_t needed = ReplyLengthSoFar(request, exchange.reply);
    while (exchange.reply.size() < needed) {
        if (m_port->bytesAvailable() == 0) {
            const qint64 leftNs = deadlineNs - clock.nsecsElapsed();
            // waitForInput takes whole milliseconds; round up so the last part is waited for.
            if (leftNs <= 0 || !m_port->waitForInput(int((leftNs + 999'999) / 1'000'000))) {
                // Provisional: bytes that arrived at the last moment are still read below, and may
                // complete the reply.
                exchange.outcome =
                    m_port->isLost() ? Exchange::Outcome::PortLost : Exchange::Outcome::TimedOut;
                if (m_port->bytesAvailable() == 0)
                    break;
            }
        }
        // Takes no more than is missing; the length is then asked again, since the bytes received
        // can change it, as with a short exception reply.
        const QByteArray chunk = m_port->read(qint64(needed - exchange.reply.size()));
        exchange.reply.insert(exchange.reply.end(), chunk.begin(), chunk.end());
        needed = ReplyLengthSoFar(request, exchange.reply);
        if (exchange.outcome == Exchange::Outcome::PortLost)
            break;
    }
    // A full reply overrides a time-out or lost port noted above. A needed length of 0 skips the
    // loop and must not pass for a reply.
    if (exchange.reply.size() >= needed && needed > 0)
        exchange.outcome = Exchange::Outcome::Complete;
    exchange.elapsed = duration_cast<microseconds>(nanoseconds(clock.nsecsElapsed()));
    if (m_log && !exchange.reply.empty())
        m_log(false, exchange.reply);
    return exchange;
}

} // namespace vx16t::cli
