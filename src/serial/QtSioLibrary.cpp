#include "QtSioLibrary.h"

#include "Global.h"
#include "pty.h"

#include <QDeadlineTimer>
#include <QSerialPort>

#include <algorithm>
#include <optional>

namespace vx16t {

namespace {

// Fields of the mode word: parity in bits 3..5, stop bits in bit 2, data bits in bits 0..1.
constexpr std::int32_t kParityMask = 0x38;
constexpr std::int32_t kStopBitsMask = 0x04;
constexpr std::int32_t kDataBitsMask = 0x03;

// Flow modes of sio_flowctrl.
constexpr std::int32_t kFlowNone = 0;
constexpr std::int32_t kFlowHardware = 3;
constexpr std::int32_t kFlowSoftware = 12;

template <std::size_t N>
std::optional<QString> nameOfCode(const std::array<QString, N>& names,
                                  const std::array<std::int16_t, N>& codes, std::int32_t code)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (codes[i] == code)
            return names[i];
    }
    return std::nullopt;
}

std::optional<QSerialPort::Parity> parityOfName(const QString& name)
{
    if (name == QLatin1String("None"))
        return QSerialPort::NoParity;
    if (name == QLatin1String("Even"))
        return QSerialPort::EvenParity;
    if (name == QLatin1String("Odd"))
        return QSerialPort::OddParity;
    if (name == QLatin1String("Mark"))
        return QSerialPort::MarkParity;
    if (name == QLatin1String("Space"))
        return QSerialPort::SpaceParity;
    return std::nullopt;
}

struct LineSettings {
    qint32 rate;
    QSerialPort::Parity parity;
    QSerialPort::DataBits dataBits;
    QSerialPort::StopBits stopBits;
};

std::optional<LineSettings> decodeLineSettings(std::int32_t baudCode, std::int32_t mode)
{
    using namespace Global;
    const std::int32_t rate = BaudRateOfCode(baudCode);
    if (rate <= 0 || (mode & ~(kParityMask | kStopBitsMask | kDataBitsMask)) != 0)
        return std::nullopt;
    const auto parityName = nameOfCode(ParityNameList, ParityCodeList, mode & kParityMask);
    const auto dataBitsName = nameOfCode(DataBitsNameList, DataBitsCodeList, mode & kDataBitsMask);
    const auto stopBitsName = nameOfCode(StopBitsNameList, StopBitsCodeList, mode & kStopBitsMask);
    if (!parityName || !dataBitsName || !stopBitsName)
        return std::nullopt;
    const auto parity = parityOfName(*parityName);
    if (!parity)
        return std::nullopt;
    return LineSettings{rate, *parity, static_cast<QSerialPort::DataBits>(dataBitsName->toInt()),
                        stopBitsName->toInt() == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop};
}

} // namespace

struct QtSioLibrary::OpenPort {
    std::unique_ptr<QSerialPort> serial;
    bool pseudoTerminal = false;
    bool lost = false;
    QByteArray leftover; // received before the loss, not yet read
    std::int32_t writeTimeoutMs = kDefaultWriteTimeoutMs;

    // A device that fails keeps failing (a hung-up pty is readable forever), so the port is
    // closed once, outside QSerialPort's own call chain, and stays lost until sio_close.
    void onError(QSerialPort::SerialPortError error)
    {
        if (lost || (error != QSerialPort::ResourceError && error != QSerialPort::ReadError))
            return;
        lost = true;
        QMetaObject::invokeMethod(serial.get(), [this] { closeLostPort(); }, Qt::QueuedConnection);
    }
    void closeLostPort()
    {
        if (!serial->isOpen())
            return;
        leftover += serial->readAll();
        serial->close();
    }
    // Bytes that came before the loss are still handed out, then the loss is reported.
    std::int32_t readLeftover(char* buffer, std::int32_t len)
    {
        if (!serial->isOpen() && leftover.isEmpty())
            return kSioPortLost;
        if (serial->isOpen())
            leftover += serial->readAll();
        const auto n = static_cast<std::int32_t>(std::min<qsizetype>(len, leftover.size()));
        if (n == 0)
            return kSioPortLost;
        std::copy_n(leftover.constData(), n, buffer);
        leftover.remove(0, n);
        return n;
    }
};

QtSioLibrary::QtSioLibrary(PortMap map) : m_map(std::move(map))
{
    Global::InitLineTables();
}

QtSioLibrary::~QtSioLibrary()
{
    while (!m_ports.empty())
        sio_close(m_ports.begin()->first);
}

QtSioLibrary::OpenPort* QtSioLibrary::find(std::int32_t port) const
{
    const auto it = m_ports.find(port);
    return it == m_ports.end() ? nullptr : it->second.get();
}

std::int32_t QtSioLibrary::sio_open(std::int32_t port)
{
    if (find(port))
        return kSioFailed; // already ours
    const QString device = m_map.device(port);
    if (device.isEmpty())
        return kSioBadPort;

    auto entry = std::make_unique<OpenPort>();
    entry->serial = std::make_unique<QSerialPort>();
    entry->serial->setPortName(device);
    if (!entry->serial->open(QIODevice::ReadWrite))
        return kSioFailed;
    entry->pseudoTerminal = isPseudoTerminal(device);
    OpenPort* raw = entry.get();
    QObject::connect(raw->serial.get(), &QSerialPort::errorOccurred, raw->serial.get(),
                     [raw](QSerialPort::SerialPortError error) { raw->onError(error); });
    m_ports.emplace(port, std::move(entry));
    return kSioOk;
}

std::int32_t QtSioLibrary::sio_close(std::int32_t port)
{
    const auto it = m_ports.find(port);
    if (it == m_ports.end())
        return kSioBadPort;
    std::unique_ptr<OpenPort> entry = std::move(it->second);
    m_ports.erase(it);
    entry->serial->disconnect();
    entry->serial->close();
    return kSioOk;
}

std::int32_t QtSioLibrary::sio_ioctl(std::int32_t port, std::int32_t baudCode, std::int32_t mode)
{
    OpenPort* p = find(port);
    if (!p)
        return kSioBadPort;
    if (p->lost)
        return kSioPortLost;
    const auto settings = decodeLineSettings(baudCode, mode);
    if (!settings)
        return kSioBadParam;
    QSerialPort& serial = *p->serial;
    if (!serial.setBaudRate(settings->rate) || !serial.setDataBits(settings->dataBits)
        || !serial.setStopBits(settings->stopBits))
        return kSioFailed;
    // A pseudo-terminal keeps no parity; its driver may refuse or drop it.
    if (!serial.setParity(settings->parity) && !p->pseudoTerminal)
        return kSioFailed;
    return kSioOk;
}

std::int32_t QtSioLibrary::sio_flowctrl(std::int32_t port, std::int32_t mode)
{
    OpenPort* p = find(port);
    if (!p)
        return kSioBadPort;
    if (p->lost)
        return kSioPortLost;
    QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
    if (mode == kFlowHardware)
        flow = QSerialPort::HardwareControl;
    else if (mode == kFlowSoftware)
        flow = QSerialPort::SoftwareControl;
    else if (mode != kFlowNone)
        return kSioBadParam; // QSerialPort cannot run both at once
    return p->serial->setFlowControl(flow) ? kSioOk : kSioFailed;
}

std::int32_t QtSioLibrary::sio_DTR(std::int32_t port, std::int32_t state)
{
    OpenPort* p = find(port);
    if (!p)
        return kSioBadPort;
    if (p->lost)
        return kSioPortLost;
    // A pseudo-terminal has no modem lines.
    if (!p->serial->setDataTerminalReady(state != 0) && !p->pseudoTerminal)
        return kSioFailed;
    return kSioOk;
}

std::int32_t QtSioLibrary::sio_RTS(std::int32_t port, std::int32_t state)
{
    OpenPort* p = find(port);
    if (!p)
        return kSioBadPort;
    if (p->lost)
        return kSioPortLost;
    if (!p->serial->setRequestToSend(state != 0) && !p->pseudoTerminal)
        return kSioFailed;
    return kSioOk;
}

std::int32_t QtSioLibrary::sio_write(std::int32_t port, const char* data, std::int32_t len)
{
    OpenPort* p = find(port);
    if (!p)
        return kSioBadPort;
    if (p->lost)
        return kSioPortLost;
    if (len <= 0)
        return 0;

    QSerialPort& serial = *p->serial;
    const QDeadlineTimer deadline(p->writeTimeoutMs);
    if (serial.write(data, len) != len) {
        serial.clear(QSerialPort::Output);
        return p->lost ? kSioPortLost : kSioFailed;
    }
    while (serial.bytesToWrite() > 0 && !p->lost) {
        const auto remaining = static_cast<int>(deadline.remainingTime());
        if (remaining <= 0 || !serial.waitForBytesWritten(remaining))
            break;
    }
    if (p->lost)
        return kSioPortLost;
    if (serial.bytesToWrite() > 0) {
        // Not finished in time: what is left must not go out later, in front of the next frame.
        serial.clear(QSerialPort::Output);
        return kSioWriteTimeout;
    }
    return len;
}

std::int32_t QtSioLibrary::sio_read(std::int32_t port, char* buffer, std::int32_t len)
{
    OpenPort* p = find(port);
    if (!p)
        return kSioBadPort;
    if (len <= 0)
        return 0;
    if (p->lost)
        return p->readLeftover(buffer, len);
    QSerialPort& serial = *p->serial;
    if (serial.bytesAvailable() == 0)
        serial.waitForReadyRead(0); // takes what the driver holds now; never waits
    if (p->lost)
        return p->readLeftover(buffer, len);
    return static_cast<std::int32_t>(serial.read(buffer, len));
}

std::int32_t QtSioLibrary::sio_getbaud(std::int32_t port)
{
    OpenPort* p = find(port);
    if (!p)
        return kSioBadPort;
    return p->serial->baudRate();
}

std::int32_t QtSioLibrary::sio_GetWriteTimeouts(std::int32_t port, std::int32_t& totalMs)
{
    OpenPort* p = find(port);
    if (!p)
        return kSioBadPort;
    totalMs = p->writeTimeoutMs;
    return kSioOk;
}

std::int32_t QtSioLibrary::sio_SetWriteTimeouts(std::int32_t port, std::int32_t totalMs)
{
    OpenPort* p = find(port);
    if (!p)
        return kSioBadPort;
    if (totalMs < 0)
        return kSioBadParam;
    p->writeTimeoutMs = totalMs;
    return kSioOk;
}

} // namespace vx16t
