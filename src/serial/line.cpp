#include "serial/line.h"

#include "serial/modbustcpchannel.h"
#include "serial/serialopen.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QUrl>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <poll.h>
#endif

namespace vx16t {

namespace {

char parityLetter(QSerialPort::Parity parity)
{
    switch (parity) {
    case QSerialPort::EvenParity:
        return 'E';
    case QSerialPort::OddParity:
        return 'O';
    case QSerialPort::MarkParity:
        return 'M';
    case QSerialPort::SpaceParity:
        return 'S';
    default:
        return 'N';
    }
}

constexpr int kKeep = -1; // a setting that driverKept does not look at

// The system's own words for a failure, to be placed inside a sentence of ours: Windows ends
// them with a full stop, which our sentence then doubled ("Access is denied..").
QString systemText(QString text)
{
    while (!text.isEmpty() && (text.back() == QLatin1Char('.') || text.back() == QChar(0x3002) ||
                               text.back().isSpace()))
        text.chop(1);
    return text;
}

} // namespace

Line::Line(const QString& device) : m_device(device) {}

Line::~Line()
{
    if (m_serial) {
        m_serial->disconnect();
        m_serial->close();
    }
    if (m_channel) {
        m_channel->disconnect();
        m_channel->close();
    }
    if (m_socket) {
        m_socket->disconnect();
        m_socket->abort();
    }
    m_lock.release(); // after the port: the device stays ours until it is closed
}

Line::Opened Line::open(const QString& device)
{
    Opened result;
    if (device.isEmpty()) {
        result.error = LineError::NoDevice;
        return result;
    }
    if (isNetworkName(device))
        return openNetwork(device);
    std::unique_ptr<Line> line(new Line(device));
    const QString location = deviceLocation(device);
    switch (line->m_lock.acquire(location, &result.reason)) {
    case DeviceLock::Result::Held:
        break;
    case DeviceLock::Result::Busy:
        result.error = LineError::Busy;
        return result;
    case DeviceLock::Result::Missing:
        result.error = LineError::NoDevice;
        return result;
    case DeviceLock::Result::Refused:
        result.error = LineError::Refused;
        return result;
    }

    SerialOpened opened = openSerialPort(device);
    if (!opened.port) {
        // We hold the device itself, so a refusal for lack of permission is a lock file of
        // another program (on Windows: another program has the port open).
        result.error = opened.error == QSerialPort::PermissionError       ? LineError::Busy
                       : opened.error == QSerialPort::DeviceNotFoundError ? LineError::NoDevice
                                                                          : LineError::Refused;
        result.reason = systemText(opened.errorString);
        return result;
    }
    line->m_serial = std::move(opened.port);
    QSerialPort& serial = *line->m_serial;
    line->m_io = &serial;
    line->m_pseudoTerminal = vx16t::isPseudoTerminal(location);
    Line* raw = line.get();
    QObject::connect(&serial, &QSerialPort::errorOccurred, &serial,
                     [raw](QSerialPort::SerialPortError error) { raw->onSerialError(error); });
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

Line::Opened Line::openNetwork(const QString& device)
{
    Opened result;
    const QUrl url(device.trimmed(), QUrl::StrictMode);
    const int port = url.port();
    if (!url.isValid() || url.host().isEmpty() || port <= 0 || !url.userInfo().isEmpty() ||
        !(url.path().isEmpty() || url.path() == QLatin1String("/")) || url.hasQuery() ||
        url.hasFragment()) {
        result.error = LineError::NoDevice;
        result.reason =
            QStringLiteral("not a gateway address %1://HOST:PORT: %2")
                .arg(isModbusTcpName(device) ? QStringLiteral("mbtcp") : QStringLiteral("tcp"),
                     device);
        return result;
    }
    std::unique_ptr<Line> line(new Line(device));
    line->m_socket = std::make_unique<QTcpSocket>();
    QTcpSocket& socket = *line->m_socket;
    socket.connectToHost(url.host(), quint16(port));
    if (!socket.waitForConnected(kConnectTimeoutMs)) {
        result.error = LineError::Unreachable;
        result.reason = socket.error() == QAbstractSocket::SocketTimeoutError
                            ? QStringLiteral("no answer within %1 s").arg(kConnectTimeoutMs / 1000)
                            : systemText(socket.errorString());
        return result;
    }
    // A frame goes out as one segment, at once.
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    if (isModbusTcpName(device)) {
        line->m_channel = std::make_unique<ModbusTcpChannel>(socket);
        line->m_io = line->m_channel.get();
    } else {
        line->m_io = &socket;
    }
    Line* raw = line.get();
    QObject::connect(&socket, &QAbstractSocket::disconnected, &socket, [raw] {
        if (!raw->m_lost)
            raw->markLost();
    });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &socket,
                     [raw](QAbstractSocket::SocketError error) {
                         // A wait that ran out is no failure of the connection.
                         if (raw->m_lost || error == QAbstractSocket::SocketTimeoutError)
                             return;
                         if (raw->m_socket->state() != QAbstractSocket::ConnectedState)
                             raw->markLost();
                     });
    line->clearInput();
    result.line = std::move(line);
    return result;
}

bool Line::failed(const QString& reason)
{
    m_errorString = reason;
    if (m_serial)
        m_serial->clearError();
    return false;
}

bool Line::driverKept(qint32 rate, int dataBits, int stopBits, char parity) const
{
    const auto held = m_lock.driverSettings();
    if (!held)
        return true; // the system cannot tell
    return (rate == kKeep || held->rate == 0 || held->rate == rate) &&
           (dataBits == kKeep || held->dataBits == dataBits) &&
           (stopBits == kKeep || held->stopBits == stopBits) &&
           (parity == '\0' || held->parity == parity);
}

bool Line::setRate(qint32 bitsPerSecond)
{
    if (m_lost)
        return failed(QStringLiteral("the port is lost"));
    if (isNetwork()) {
        m_networkRate = bitsPerSecond;
        return true;
    }
    if (!m_serial->setBaudRate(bitsPerSecond))
        return failed(systemText(m_serial->errorString()));
    if (!driverKept(bitsPerSecond, kKeep, kKeep, '\0'))
        return failed(QStringLiteral("the driver did not keep the rate %1").arg(bitsPerSecond));
    return true;
}

bool Line::setDataBits(QSerialPort::DataBits bits)
{
    if (m_lost)
        return failed(QStringLiteral("the port is lost"));
    if (isNetwork())
        return true; // the gateway has its own line settings
    if (!m_serial->setDataBits(bits))
        return failed(systemText(m_serial->errorString()));
    if (!driverKept(kKeep, int(bits), kKeep, '\0'))
        return failed(QStringLiteral("the driver did not keep %1 data bits").arg(int(bits)));
    return true;
}

bool Line::setParity(QSerialPort::Parity parity)
{
    if (m_lost)
        return failed(QStringLiteral("the port is lost"));
    if (isNetwork())
        return true; // the gateway has its own line settings
    const bool held =
        m_serial->setParity(parity) && driverKept(kKeep, kKeep, kKeep, parityLetter(parity));
    // A pseudo-terminal keeps no parity: it drops it without a word.
    if (!held && !m_pseudoTerminal)
        return failed(QStringLiteral("the driver did not keep the parity"));
    m_serial->clearError();
    return true;
}

bool Line::setStopBits(QSerialPort::StopBits bits)
{
    if (m_lost)
        return failed(QStringLiteral("the port is lost"));
    if (isNetwork())
        return true; // the gateway has its own line settings
    const int count = bits == QSerialPort::TwoStop ? 2 : 1;
    if (!m_serial->setStopBits(bits))
        return failed(systemText(m_serial->errorString()));
    if (bits != QSerialPort::OneAndHalfStop && !driverKept(kKeep, kKeep, count, '\0'))
        return failed(QStringLiteral("the driver did not keep %1 stop bits").arg(count));
    return true;
}

bool Line::setFlowControl(QSerialPort::FlowControl flow)
{
    if (m_lost)
        return failed(QStringLiteral("the port is lost"));
    if (isNetwork())
        return true; // the gateway has its own line settings
    if (!m_serial->setFlowControl(flow))
        return failed(systemText(m_serial->errorString()));
    return true;
}

bool Line::setDataTerminalReady(bool on)
{
    if (m_lost)
        return failed(QStringLiteral("the port is lost"));
    if (isNetwork())
        return true; // the gateway has its own line settings
    // A pseudo-terminal has no modem lines.
    if (!m_serial->setDataTerminalReady(on) && !m_pseudoTerminal)
        return failed(systemText(m_serial->errorString()));
    m_serial->clearError();
    return true;
}

bool Line::setRequestToSend(bool on)
{
    if (m_lost)
        return failed(QStringLiteral("the port is lost"));
    if (isNetwork())
        return true; // the gateway has its own line settings
    if (!m_serial->setRequestToSend(on) && !m_pseudoTerminal)
        return failed(systemText(m_serial->errorString()));
    m_serial->clearError();
    return true;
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
    return isNetwork() ? m_networkRate : m_serial->baudRate();
}

void Line::clearInput()
{
    m_leftover.clear();
    if (!m_io || !m_io->isOpen())
        return;
    if (m_serial) {
        m_serial->clear(QSerialPort::Input); // Qt's buffer and the driver's queue (tcflush)
        m_serial->clearError();
    } else if (m_socket->bytesAvailable() == 0) {
        m_socket->waitForReadyRead(0); // what the system holds for the socket now
    }
    m_io->readAll(); // anything that still reached Qt's buffer
}

void Line::clearOutput()
{
    // A socket cannot take back what it was given; only a serial port drops what is unsent.
    if (m_serial && m_serial->isOpen()) {
        m_serial->clear(QSerialPort::Output);
        m_serial->clearError();
    }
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
    return m_channel ? m_channel->takeReplyFault() : QString();
}

bool Line::hasReplyFault() const
{
    return m_channel && m_channel->hasReplyFault();
}

int Line::droppedReplies() const
{
    return m_channel ? m_channel->strayReplies() : 0;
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
    const qintptr descriptor =
        m_serial ? qintptr(m_serial->handle()) : m_socket->socketDescriptor();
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

void Line::onSerialError(QSerialPort::SerialPortError error)
{
    if (m_lost || (error != QSerialPort::ResourceError && error != QSerialPort::ReadError))
        return;
    // A read of 0 bytes also comes when another reader of the device took the bytes first, or
    // when root shares a device that its holder wanted exclusive. Only a device that is gone is
    // lost.
    if (m_lock.stillThere()) {
        m_serial->clearError();
        return;
    }
    markLost();
}

void Line::markLost()
{
    // A device that fails keeps failing (a hung-up pty is readable forever), so the port is closed
    // once, outside the transport's own call chain.
    m_lost = true;
    m_errorString =
        m_socket ? systemText(m_socket->errorString()) : systemText(m_io->errorString());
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
