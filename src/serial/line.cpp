#include "serial/line.h"

#include "serial/networktransport.h"
#include "serial/serialtransport.h"

#include <QDeadlineTimer>
#include <QIODevice>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <poll.h>
#endif

namespace vx16t {

namespace {

QString lostText()
{
    return QStringLiteral("the port is lost");
}

// The transport that the device's name asks for.
LineTransport::Opened openTransport(const QString& device, DeviceLock& lock)
{
    if (Line::isNetworkName(device))
        return OpenNetworkTransport(device);
    return SerialTransport::open(device, lock);
}

} // namespace

Line::Line(const QString& device) : m_device(device) {}

Line::~Line()
{
    m_transport.reset();
    m_lock.release(); // after the port: the device stays ours until it is closed
}

Line::Opened Line::open(const QString& device)
{
    Opened result;
    if (device.isEmpty()) {
        result.error = LineError::NoDevice;
        return result;
    }
    std::unique_ptr<Line> line(new Line(device));
    LineTransport::Opened opened = openTransport(device, line->m_lock);
    if (!opened.transport) {
        result.error = opened.error;
        result.reason = opened.reason;
        return result;
    }
    line->m_transport = std::move(opened.transport);
    line->m_io = &line->m_transport->io();
    Line* raw = line.get();
    line->m_transport->whenLost([raw] { raw->markLost(); });
    // A pseudo-terminal keeps unread bytes even across a close and reopen.
    line->clearInput();
    result.line = std::move(line);
    return result;
}

bool Line::isNetworkName(const QString& device)
{
    return device.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive) ||
           isModbusTcpName(device);
}

bool Line::isModbusTcpName(const QString& device)
{
    return device.startsWith(QLatin1String("mbtcp://"), Qt::CaseInsensitive);
}

bool Line::failed(const QString& reason)
{
    m_errorString = reason;
    m_transport->clearError();
    return false;
}

bool Line::held(const LineTransport::Refusal& refusal)
{
    return refusal ? failed(*refusal) : true;
}

bool Line::setRate(qint32 bitsPerSecond)
{
    return m_lost ? failed(lostText()) : held(m_transport->setRate(bitsPerSecond));
}

bool Line::setDataBits(QSerialPort::DataBits bits)
{
    return m_lost ? failed(lostText()) : held(m_transport->setDataBits(bits));
}

bool Line::setParity(QSerialPort::Parity parity)
{
    return m_lost ? failed(lostText()) : held(m_transport->setParity(parity));
}

bool Line::setStopBits(QSerialPort::StopBits bits)
{
    return m_lost ? failed(lostText()) : held(m_transport->setStopBits(bits));
}

bool Line::setFlowControl(QSerialPort::FlowControl flow)
{
    return m_lost ? failed(lostText()) : held(m_transport->setFlowControl(flow));
}

bool Line::setDataTerminalReady(bool on)
{
    return m_lost ? failed(lostText()) : held(m_transport->setDataTerminalReady(on));
}

bool Line::setRequestToSend(bool on)
{
    return m_lost ? failed(lostText()) : held(m_transport->setRequestToSend(on));
}

bool Line::configure(const LineConfig& config)
{
    m_modemLinesRefused.clear();
    if (!(setRate(config.rate) && setDataBits(config.dataBits) && setParity(config.parity) &&
          setStopBits(config.stopBits) && setFlowControl(config.flow)))
        return false;
    const bool modemLinesSet =
        setDataTerminalReady(config.dataTerminalReady) &&
        (config.flow == QSerialPort::HardwareControl || setRequestToSend(config.requestToSend));
    if (m_lost)
        return false;
    if (!modemLinesSet)
        m_modemLinesRefused = m_errorString;
    return true;
}

qint32 Line::rate() const
{
    return m_transport->rate();
}

void Line::clearInput()
{
    m_leftover.clear();
    if (!m_io->isOpen())
        return;
    m_transport->clearInput();
    m_io->readAll(); // anything that still reached Qt's buffer
}

void Line::clearOutput()
{
    m_transport->clearOutput();
}

Line::Written Line::write(const char* data, qint64 len, int timeoutMs)
{
    if (m_lost)
        return Written::Lost;
    if (len <= 0)
        return Written::All;
    const QDeadlineTimer deadline(timeoutMs);
    if (m_io->write(data, len) != len) {
        m_errorString = systemText(m_io->errorString());
        clearOutput();
        return m_lost ? Written::Lost : Written::Failed;
    }
    // A wait may end early for a reason that is no failure (an empty read caused by another
    // reader); the deadline alone ends the write.
    while (m_io->bytesToWrite() > 0 && !m_lost) {
        const auto remaining = static_cast<int>(deadline.remainingTime());
        if (remaining <= 0)
            break;
        m_io->waitForBytesWritten(remaining);
    }
    if (m_lost)
        return Written::Lost;
    if (m_io->bytesToWrite() > 0) {
        clearOutput();
        return Written::TimedOut;
    }
    return Written::All;
}

qint64 Line::read(char* buffer, qint64 len)
{
    if (len <= 0)
        return 0;
    if (!m_lost && m_io->bytesAvailable() == 0)
        m_io->waitForReadyRead(0); // takes what the driver holds now; never waits
    if (!m_lost)
        return std::max<qint64>(0, m_io->read(buffer, len));
    // Bytes that came before the loss are still handed out, then the loss is reported.
    if (m_io->isOpen())
        m_leftover += m_io->readAll();
    const auto n = std::min<qint64>(len, m_leftover.size());
    if (n == 0)
        return kLost;
    std::copy_n(m_leftover.constData(), n, buffer);
    m_leftover.remove(0, n);
    return n;
}

QByteArray Line::read(qint64 maxLen)
{
    QByteArray bytes(std::max<qint64>(0, std::min(maxLen, bytesAvailable())), Qt::Uninitialized);
    const qint64 n = bytes.isEmpty() ? 0 : read(bytes.data(), bytes.size());
    bytes.resize(std::max<qint64>(0, n));
    return bytes;
}

qint64 Line::bytesAvailable() const
{
    return m_leftover.size() + (m_io->isOpen() ? m_io->bytesAvailable() : 0);
}

QString Line::takeReplyFault()
{
    return m_transport->takeReplyFault();
}

bool Line::hasReplyFault() const
{
    return m_transport->hasReplyFault();
}

int Line::droppedReplies() const
{
    return m_transport->droppedReplies();
}

bool Line::waitForInput(std::chrono::microseconds timeout)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + timeout;
    while (bytesAvailable() == 0 && !hasReplyFault()) {
        const auto remaining = duration_cast<microseconds>(deadline - steady_clock::now());
        if (m_lost || remaining <= microseconds{0} || !m_io->isOpen())
            return false;
        waitOnDescriptor(remaining);
    }
    return true;
}

void Line::waitOnDescriptor(std::chrono::microseconds wait)
{
#ifdef Q_OS_UNIX
    const qintptr descriptor = m_transport->descriptor();
    if (descriptor >= 0) {
        // One wait to the microsecond, however long: Qt's own wait rounds to whole milliseconds,
        // and a whole part through Qt and the rest here would be two wake-ups where one does.
        pollfd readable{static_cast<int>(descriptor), POLLIN, 0};
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
        const timespec limit{static_cast<time_t>(seconds.count()),
                             static_cast<long>((wait - seconds).count()) * 1000};
        if (ppoll(&readable, 1, &limit, nullptr) > 0)
            m_io->waitForReadyRead(0); // takes what came; a hang-up is noticed here too
        return;
    }
#endif
    // No descriptor to wait on: Qt's wait, in whole milliseconds, at least one.
    m_io->waitForReadyRead(std::max(
        1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count())));
}

void Line::watchInput(std::function<void()> arrived)
{
    QObject::disconnect(m_inputWatch);
    m_inputWatch = {};
    if (arrived && m_io)
        m_inputWatch = QObject::connect(m_io, &QIODevice::readyRead, m_io, std::move(arrived));
}

void Line::markLost()
{
    // A device that fails keeps failing (a hung-up pty is readable forever), so the port is closed
    // once, outside the transport's own call chain.
    m_lost = true;
    m_errorString = systemText(m_transport->errorString());
    QMetaObject::invokeMethod(
        m_io, [this] { closeLost(); }, Qt::QueuedConnection);
}

void Line::closeLost()
{
    if (!m_io->isOpen())
        return;
    m_leftover += m_io->readAll();
    m_io->close();
}

} // namespace vx16t
