#include "rtuclient.h"

#include "pty.h"
#include "rtu.h"

#include <QElapsedTimer>

namespace vx16t::cli {

namespace {

using namespace std::chrono;

} // namespace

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
    close();
    m_line = line;
    m_port.setPortName(device); // a path is taken as it is, a bare name is looked up under /dev
    if (!m_port.open(QIODevice::ReadWrite)) {
        *errorText = m_port.errorString();
        return false;
    }
    const bool configured =
        m_port.setBaudRate(line.baud) && m_port.setDataBits(QSerialPort::Data8) &&
        m_port.setStopBits(line.stopBits) && m_port.setFlowControl(QSerialPort::NoFlowControl);
    // A pseudo-terminal keeps no parity and has no modem lines: there these may fail harmlessly;
    // on a real serial device every setting must hold.
    const bool pseudoTerminal = isPseudoTerminal(device);
    const bool parityHeld = m_port.setParity(line.parity) || pseudoTerminal;
    const bool linesHeld =
        (m_port.setDataTerminalReady(true) && m_port.setRequestToSend(true)) || pseudoTerminal;
    if (!configured || !parityHeld || !linesHeld) {
        *errorText = m_port.errorString();
        m_port.close();
        return false;
    }
    m_port.clearError();
    return true;
}

bool RtuClient::setBaudRate(qint32 baud)
{
    if (!m_port.setBaudRate(baud)) {
        m_port.clearError();
        return false;
    }
    m_line.baud = baud;
    return true;
}

void RtuClient::close()
{
    if (m_port.isOpen())
        m_port.close();
}

Exchange RtuClient::transact(const Bytes& request, milliseconds timeout)
{
    Exchange exchange;
    m_port.clear(QSerialPort::Input);
    m_port.readAll();

    QElapsedTimer clock;
    clock.start();
    const auto written =
        m_port.write(reinterpret_cast<const char*>(request.data()), qint64(request.size()));
    if (written != qint64(request.size()) || !m_port.waitForBytesWritten(int(timeout.count()))) {
        exchange.outcome = m_port.error() == QSerialPort::ResourceError
                               ? Exchange::Outcome::PortLost
                               : Exchange::Outcome::WriteFailed;
        m_port.clearError();
        return exchange;
    }
    if (m_log)
        m_log(true, request);

    const auto replyWire = microseconds(WireTimeMicros(ExpectedReplyLength(request), m_line.baud));
    const auto requestWire = microseconds(WireTimeMicros(request.size(), m_line.baud));
    const qint64 deadlineNs = clock.nsecsElapsed() +
                              duration_cast<nanoseconds>(timeout + requestWire + replyWire).count();

    std::size_t needed = ReplyLengthSoFar(request, exchange.reply);
    while (exchange.reply.size() < needed) {
        if (m_port.bytesAvailable() == 0) {
            const qint64 leftNs = deadlineNs - clock.nsecsElapsed();
            // waitForReadyRead takes whole milliseconds; round up so the last part is waited for.
            if (leftNs <= 0 || !m_port.waitForReadyRead(int((leftNs + 999'999) / 1'000'000))) {
                if (m_port.error() == QSerialPort::ResourceError) {
                    exchange.outcome = Exchange::Outcome::PortLost;
                    m_port.clearError();
                } else {
                    exchange.outcome = Exchange::Outcome::TimedOut;
                }
                if (m_port.bytesAvailable() == 0)
                    break;
            }
        }
        const QByteArray chunk = m_port.read(qint64(needed - exchange.reply.size()));
        exchange.reply.insert(exchange.reply.end(), chunk.begin(), chunk.end());
        needed = ReplyLengthSoFar(request, exchange.reply);
        if (exchange.outcome == Exchange::Outcome::PortLost)
            break;
    }
    if (exchange.reply.size() >= needed && needed > 0)
        exchange.outcome = Exchange::Outcome::Complete;
    exchange.elapsed = duration_cast<microseconds>(nanoseconds(clock.nsecsElapsed()));
    if (m_log && !exchange.reply.empty())
        m_log(false, exchange.reply);
    return exchange;
}

} // namespace vx16t::cli
