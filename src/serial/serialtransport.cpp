#include "serial/serialtransport.h"

#include "serial/portprobe.h"
#include "serial/serialopen.h"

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

} // namespace

LineTransport::Opened SerialTransport::open(const QString& device, DeviceLock& lock)
{
    Opened result;
    const QString location = deviceLocation(device);
    switch (lock.acquire(location, &result.reason)) {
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
    // Refused for a lock file although the device is ours and nobody else has it open: the file
    // is stale, left by a program killed before it could remove it, whose PID has come round
    // again to a live process of the same name.
    if (!opened.port && opened.error == QSerialPort::PermissionError &&
        lock.openedByNoOtherProcess() && RemoveStaleLockFiles(device, SystemLockDirs()))
        opened = openSerialPort(device);
    if (!opened.port) {
        // We hold the device itself, so a refusal for lack of permission is a lock file of
        // another program (on Windows: another program has the port open).
        result.error = opened.error == QSerialPort::PermissionError       ? LineError::Busy
                       : opened.error == QSerialPort::DeviceNotFoundError ? LineError::NoDevice
                                                                          : LineError::Refused;
        result.reason = systemText(opened.errorString);
        return result;
    }
    result.transport = std::make_unique<SerialTransport>(std::move(opened.port), lock,
                                                         vx16t::isPseudoTerminal(location));
    return result;
}

SerialTransport::SerialTransport(std::unique_ptr<QSerialPort> port, const DeviceLock& lock,
                                 bool pseudoTerminal)
    : m_port(std::move(port)), m_lock(lock), m_pseudoTerminal(pseudoTerminal)
{
    QObject::connect(m_port.get(), &QSerialPort::errorOccurred, m_port.get(),
                     [this](QSerialPort::SerialPortError error) { onError(error); });
}

SerialTransport::~SerialTransport()
{
    m_port->disconnect();
    m_port->close();
}

bool SerialTransport::driverKept(qint32 rate, int dataBits, int stopBits, char parity) const
{
    const auto held = m_lock.driverSettings();
    if (!held)
        return true; // the system cannot tell
    return (rate == kKeep || held->rate == 0 || held->rate == rate) &&
           (dataBits == kKeep || held->dataBits == dataBits) &&
           (stopBits == kKeep || held->stopBits == stopBits) &&
           (parity == '\0' || held->parity == parity);
}

LineTransport::Refusal SerialTransport::setRate(qint32 bitsPerSecond)
{
    if (!m_port->setBaudRate(bitsPerSecond))
        return systemText(m_port->errorString());
    if (!driverKept(bitsPerSecond, kKeep, kKeep, '\0'))
        return QStringLiteral("the driver did not keep the rate %1").arg(bitsPerSecond);
    return std::nullopt;
}

LineTransport::Refusal SerialTransport::setDataBits(QSerialPort::DataBits bits)
{
    if (!m_port->setDataBits(bits))
        return systemText(m_port->errorString());
    if (!driverKept(kKeep, int(bits), kKeep, '\0'))
        return QStringLiteral("the driver did not keep %1 data bits").arg(int(bits));
    return std::nullopt;
}

LineTransport::Refusal SerialTransport::setParity(QSerialPort::Parity parity)
{
    const bool held =
        m_port->setParity(parity) && driverKept(kKeep, kKeep, kKeep, parityLetter(parity));
    // A pseudo-terminal keeps no parity: it drops it without a word.
    if (!held && !m_pseudoTerminal)
        return QStringLiteral("the driver did not keep the parity");
    m_port->clearError();
    return std::nullopt;
}

LineTransport::Refusal SerialTransport::setStopBits(QSerialPort::StopBits bits)
{
    const int count = bits == QSerialPort::TwoStop ? 2 : 1;
    if (!m_port->setStopBits(bits))
        return systemText(m_port->errorString());
    if (bits != QSerialPort::OneAndHalfStop && !driverKept(kKeep, kKeep, count, '\0'))
        return QStringLiteral("the driver did not keep %1 stop bits").arg(count);
    return std::nullopt;
}

LineTransport::Refusal SerialTransport::setFlowControl(QSerialPort::FlowControl flow)
{
    if (!m_port->setFlowControl(flow))
        return systemText(m_port->errorString());
    return std::nullopt;
}

LineTransport::Refusal SerialTransport::setDataTerminalReady(bool on)
{
    // A pseudo-terminal has no modem lines.
    if (!m_port->setDataTerminalReady(on) && !m_pseudoTerminal)
        return systemText(m_port->errorString());
    m_port->clearError();
    return std::nullopt;
}

LineTransport::Refusal SerialTransport::setRequestToSend(bool on)
{
    if (!m_port->setRequestToSend(on) && !m_pseudoTerminal)
        return systemText(m_port->errorString());
    m_port->clearError();
    return std::nullopt;
}

void SerialTransport::clearInput()
{
    m_port->clear(QSerialPort::Input); // Qt's buffer and the driver's queue (tcflush)
    m_port->clearError();
}

void SerialTransport::clearOutput()
{
    if (!m_port->isOpen())
        return;
    m_port->clear(QSerialPort::Output);
    m_port->clearError();
}

qintptr SerialTransport::descriptor() const
{
    return qintptr(m_port->handle());
}

void SerialTransport::onError(QSerialPort::SerialPortError error)
{
    if (lost() || (error != QSerialPort::ResourceError && error != QSerialPort::ReadError))
        return;
    // A read of 0 bytes also comes when another reader of the device took the bytes first, or
    // when root shares a device that its holder wanted exclusive. Only a device that is gone is
    // lost.
    if (m_lock.stillThere()) {
        m_port->clearError();
        return;
    }
    lose();
}

} // namespace vx16t
