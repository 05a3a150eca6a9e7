/*
 * Carries the numbered-port serial calls over to Line objects, held in m_ports from a successful
 * sio_open until sio_close. Calls on an open port look it up first, so an unopened port is turned
 * away before its arguments are judged. Line settings arrive as table codes and become Qt values
 * by way of the names in the Global tables, which the constructor sets up. A lost port keeps its
 * entry, so later calls can still tell a lost port from one that was never opened.
 */
#include "serial/QtSioLibrary.h"

#include "serial/Global.h"
#include "serial/line.h"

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

// Walks two parallel tables, where the same index links name and code, and returns the first
// match. An absent code gives nullopt, not a default. With "Odd" stored under 8, code 8 yields
// "Odd".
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

// Succeeds only as a whole: one unknown field gives nullopt, so no caller sees half-decoded
// settings.
std::optional<LineSettings> decodeLineSettings(std::int32_t baudCode, std::int32_t mode)
{
    using namespace Global;
    const std::int32_t rate = BaudRateOfCode(baudCode);
    // The three masks together cover 0x3F. A mode such as 0x48 is refused for bit 6, although its
    // parity part, 0x08, could be a valid code.
    if (rate <= 0 || (mode & ~(kParityMask | kStopBitsMask | kDataBitsMask)) != 0)
        return std::nullopt;
    // The fields are masked but not shifted, because the table codes already stand at their bit
    // positions.
    const auto parityName = nameOfCode(ParityNameList, ParityCodeList, mode & kParityMask);
    const auto dataBitsName = nameOfCode(DataBitsNameList, DataBitsCodeList, mode & kDataBitsMask);
    const auto stopBitsName = nameOfCode(StopBitsNameList, StopBitsCodeList, mode & kStopBitsMask);
    if (!parityName || !dataBitsName || !stopBitsName)
        return std::nullopt;
    const auto parity = parityOfName(*parityName);
    if (!parity)
        return std::nullopt;
    // Qt's DataBits values are the bit counts themselves, so the name "8" casts straight to Data8.
    return LineSettings{rate, *parity, static_cast<QSerialPort::DataBits>(dataBitsName->toInt()),
                        stopBitsName->toInt() == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop};
}

} // namespace

// Defined here so that the header needs no knowledge of Line. The time-out lives with the entry,
// so each reopening starts again from the default.
struct QtSioLibrary::OpenPort {
    std::unique_ptr<Line> line;
    std::int32_t writeTimeoutMs = kDefaultWriteTimeoutMs;
};

QtSioLibrary::QtSioLibrary(PortMap map) : m_map(std::move(map))
{
    Global::InitLineTables();
}

QtSioLibrary::~QtSioLibrary()
{
    // sio_close erases the entry, which would invalidate a running iterator; begin() is therefore
    // fetched anew each round.
    while (!m_ports.empty())
        sio_close(m_ports.begin()->first);
}

// The pointer stays valid until sio_close removes that port; null means not open.
QtSioLibrary::OpenPort* QtSioLibrary::find(std::int32_t port) const
{
    const auto it = m_ports.find(port);
    return it == m_ports.end() ? nullptr : it->second.get();
}

// A failed open leaves m_ports unchanged, so a sio_close after it just answers kSioBadPort.
std::int32_t QtSioLibrary::sio_open(std::int32_t port)
{
    if (find(port))
        return kSioFailed; // already ours
    const QString device = m_map.device(port);
    if (device.isEmpty())
        return kSioBadPort;
    Line::Opened opened = Line::open(device);
    switch (opened.error) {
    case LineError::None:
        break;
    case LineError::Busy:
        return kSioBusy;
    case LineError::NoDevice:
        return kSioBadPort;
    case LineError::Unreachable:
        return kSioUnreachable;
    default:
        return kSioFailed;
    }
    auto entry = std::make_unique<OpenPort>();
    // Moving the pointer leaves the Line at its address, which its loss callback has captured.
    entry->line = std::move(opened.line);
    m_ports.emplace(port, std::move(entry));
    return kSioOk;
}

std::int32_t QtSioLibrary::sio_close(std::int32_t port)
{
    const auto it = m_ports.find(port);
    if (it == m_ports.end())
        return kSioBadPort;
    // Taken out of the map first: the line is destroyed on return, when the port can no longer be
    // found.
    std::unique_ptr<OpenPort> entry = std::move(it->second);
    m_ports.erase(it);
    return kSioOk;
}

std::int32_t QtSioLibrary::sio_ioctl(std::int32_t port, std::int32_t baudCode, std::int32_t mode)
{
    OpenPort* p = find(port);
    if (!p)
        return kSioBadPort;
    if (p->line->isLost())
        return kSioPortLost;
    // Decoded before the line is touched, so a bad code changes no setting.
    const auto settings = decodeLineSettings(baudCode, mode);
    if (!settings)
        return kSioBadParam;
    Line& line = *p->line;
    // Stops at the first refusal; settings made before it are not rolled back.
    const bool held = line.setRate(settings->rate) && line.setDataBits(settings->dataBits) &&
                      line.setStopBits(settings->stopBits) && line.setParity(settings->parity);
    return held ? kSioOk : kSioFailed;
}

std::int32_t QtSioLibrary::sio_flowctrl(std::int32_t port, std::int32_t mode)
{
    OpenPort* p = find(port);
    if (!p)
        return kSioBadPort;
    if (p->line->isLost())
        return kSioPortLost;
    // cComm adds 3 and 12 when both flow flags are on; the resulting 15 matches no mode here and
    // ends as kSioBadParam.
    QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
    if (mode == kFlowHardware)
        flow = QSerialPort::HardwareControl;
    else if (mode == kFlowSoftware)
        flow = QSerialPort::SoftwareControl;
    else if (mode != kFlowNone)
        return kSioBadParam; // QSerialPort cannot run both at once
    return p->line->setFlowControl(flow) ? kSioOk : kSioFailed;
}

std::int32_t QtSioLibrary::sio_DTR(std::int32_t port, std::int32_t state)
{
    OpenPort* p = find(port);
    if (!p)
        return kSioBadPort;
    if (p->line->isLost())
        return kSioPortLost;
    return p->line->setDataTerminalReady(state != 0) ? kSioOk : kSioFailed;
}

std::int32_t QtSioLibrary::sio_RTS(std::int32_t port, std::int32_t state)
{
    OpenPort* p = find(port);
    if (!p)
        return kSioBadPort;
    if (p->line->isLost())
        return kSioPortLost;
    return p->line->setRequestToSend(state != 0) ? kSioOk : kSioFailed;
}

// Returns the full length or an error code, never a partial count.
std::int32_t QtSioLibrary::sio_write(std::int32_t port, const char* data, std::int32_t len)
{
    OpenPort* p = find(port);
    if (!p)
        return kSioBadPort;
    // An empty write sends nothing but still reports a loss.
    if (len <= 0)
        return p->line->isLost() ? kSioPortLost : 0;
    switch (p->line->write(data, len, p->writeTimeoutMs)) {
    case Line::Written::All:
        return len;
    case Line::Written::TimedOut:
        return kSioWriteTimeout;
    case Line::Written::Lost:
        return kSioPortLost;
    case Line::Written::Failed:
        break;
    }
    return kSioFailed;
}

std::int32_t QtSioLibrary::sio_read(std::int32_t port, char* buffer, std::int32_t len)
{
    OpenPort* p = find(port);
    if (!p)
        return kSioBadPort;
    if (len <= 0)
        return 0;
    // No loss check comes first, because Line::read hands out the bytes saved before the loss.
    // With 10 left and len 4, calls give 4, 4, 2, then kSioPortLost.
    const qint64 n = p->line->read(buffer, len);
    return n == Line::kLost ? kSioPortLost : static_cast<std::int32_t>(n);
}

std::int32_t QtSioLibrary::sio_flush(std::int32_t port, std::int32_t func)
{
    OpenPort* p = find(port);
    if (!p)
        return kSioBadPort;
    if (func != kSioFlushInput && func != kSioFlushOutput && func != kSioFlushBoth)
        return kSioBadParam;
    // Refusing here also keeps a lost line's saved bytes readable, since clearInput would drop
    // them.
    if (p->line->isLost())
        return kSioPortLost;
    // Each test excludes only the opposite direction, so kSioFlushBoth passes both.
    if (func != kSioFlushOutput)
        p->line->clearInput();
    if (func != kSioFlushInput)
        p->line->clearOutput();
    return kSioOk;
}

// An empty function ends the watch. The watch belongs to the line, so it must be set again after a
// reopen; on an unopened port the call does nothing.
void QtSioLibrary::watchInput(std::int32_t port, std::function<void()> arrived)
{
    if (OpenPort* p = find(port))
        p->line->watchInput(std::move(arrived));
}

// Gives the rate in bits per second, not the baud code that sio_ioctl takes.
std::int32_t QtSioLibrary::sio_getbaud(std::int32_t port)
{
    OpenPort* p = find(port);
    if (!p)
        return kSioBadPort;
    return p->line->rate();
}

// totalMs is left untouched when the port is not open.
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
    // Zero is accepted: Line::write then does not wait, and reports a time-out if bytes are still
    // queued.
    if (totalMs < 0)
        return kSioBadParam;
    p->writeTimeoutMs = totalMs;
    return kSioOk;
}

// False also stands for a port that is not open.
bool QtSioLibrary::isNetworkLine(std::int32_t port) const
{
    const OpenPort* p = find(port);
    return p && p->line->isNetwork();
}

bool QtSioLibrary::lineHasWireTime(std::int32_t port) const
{
    const OpenPort* p = find(port);
    return p && p->line->hasWireTime();
}

} // namespace vx16t
