#include "serial/cComm.h"

#include "serial/Global.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vx16t {

namespace {

// Nearest whole number, a half going to the even neighbour (62.5 -> 62, 63.5 -> 64); spelled
// out rather than left to the floating-point rounding mode of the moment.
std::int32_t roundHalfEven(double value)
{
    const double below = std::floor(value);
    const double fraction = value - below;
    const bool up = fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0);
    return static_cast<std::int32_t>(up ? below + 1.0 : below);
}

// The code that the table gives to an entry name ("Odd" -> 8).
template <std::size_t N>
std::int16_t codeOf(const std::array<QString, N>& names, const std::array<std::int16_t, N>& codes,
                    const char* name)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == QLatin1String(name))
            return codes[i];
    }
    return 0;
}

// The write time-out that stands between writes: three bit times in ms, at least 100 ms.
// At 50 bit/s, the slowest rate of the table: 1000 / 50 = 20 ms, times 3 = 60, so always 100.
std::int32_t standingWriteTimeout(std::int32_t bitsPerSecond)
{
    std::int32_t d = bitsPerSecond > 0 ? roundHalfEven(1000.0 / bitsPerSecond) : 1;
    d = std::max(d, 1) * 3;
    return std::max(d, 100);
}

// The time-out of one write: 512 bit times, at least 512 ms.
// 600 bit/s: 1000 / 600 * 512 = 853.3 -> 853 ms; 300 bit/s: 1706.7 -> 1707 ms.
std::int32_t sendWriteTimeout(std::int32_t bitsPerSecond)
{
    double t = bitsPerSecond > 0 ? 1000.0 / bitsPerSecond : 1.0;
    t = std::max(t, 1.0) * 256 * 2;
    return roundHalfEven(t);
}

} // namespace

cComm::cComm(SioLibrary& library, TickCounter& ticks, QObject* parent)
    : QObject(parent), m_library(library), m_ticks(ticks)
{
    Global::InitLineTables();
    m_QuietGap = kQuietGapMs;
    m_ReadChunk.assign(kReadChunkSize, 0);
    m_RxBuffer.assign(kRxBufferSize, 0);
    // Port 1 at 9600 bit/s, 8 data bits, no parity, one stop bit, no flow control, DTR and RTS on.
    m_PortNo = 1;
    m_BaudCode = static_cast<std::int16_t>(Global::LookupBaudCode(9600));
    m_ParityCode = codeOf(Global::ParityNameList, Global::ParityCodeList, "None");
    m_DataBitsCode = codeOf(Global::DataBitsNameList, Global::DataBitsCodeList, "8");
    m_StopBitsCode = codeOf(Global::StopBitsNameList, Global::StopBitsCodeList, "1");
    m_HwFlow = 0;
    m_SwFlow = 0;
    m_DtrState = 1;
    m_RtsState = 1;
    m_RxIdle = true;
}

cComm::~cComm()
{
    if (m_oTimer)
        m_oTimer->stop();
    closePort();
}

void cComm::InitObject(QTimer* oFrmTimer)
{
    if (m_oTimer)
        disconnect(m_oTimer, nullptr, this, nullptr);
    m_oTimer = oFrmTimer;
    if (!m_oTimer)
        return;
    m_oTimer->stop();
    m_oTimer->setInterval(kPollInterval);
    m_oTimer->setTimerType(Qt::PreciseTimer);
    connect(m_oTimer, &QTimer::timeout, this, &cComm::poll);
}

std::int32_t cComm::GetComPortList(std::vector<std::int32_t>& outComPortList)
{
    outComPortList.assign(kMaxPorts, 0);
    std::int32_t n = 0;
    for (std::int32_t port = 1; port <= kMaxPorts; ++port) {
        if (m_library.sio_open(port) == kSioOk)
            outComPortList[static_cast<std::size_t>(n++)] = port;
        m_library.sio_close(port);
    }
    return n;
}

std::int32_t cComm::OpenComm(std::int32_t ComPort, std::int32_t Baudrate, std::int32_t StopBit,
                             std::int32_t Parity)
{
    if (m_PortOpen) {
        m_LastOpenError = OpenError::AlreadyOpen;
        return kAlreadyOpen;
    }

    m_PortNo = ComPort;
    m_BaudCode = static_cast<std::int16_t>(Global::LookupBaudCode(Baudrate));
    if (StopBit == 0)
        m_StopBitsCode = codeOf(Global::StopBitsNameList, Global::StopBitsCodeList, "1");
    else if (StopBit == 1)
        m_StopBitsCode = codeOf(Global::StopBitsNameList, Global::StopBitsCodeList, "2");
    if (Parity == 0)
        m_ParityCode = codeOf(Global::ParityNameList, Global::ParityCodeList, "None");
    else if (Parity == 1)
        m_ParityCode = codeOf(Global::ParityNameList, Global::ParityCodeList, "Odd");
    else if (Parity == 2)
        m_ParityCode = codeOf(Global::ParityNameList, Global::ParityCodeList, "Even");
    if (m_BaudCode == -1) {
        m_LastOpenError = OpenError::RateNotInTable;
        return kRateNotInTable;
    }

    if (m_oTimer)
        m_oTimer->stop();
    if (const std::int32_t opened = m_library.sio_open(m_PortNo); opened != kSioOk) {
        m_library.sio_close(m_PortNo);
        m_LastOpenError = opened == kSioBusy          ? OpenError::Busy
                          : opened == kSioBadPort     ? OpenError::NoDevice
                          : opened == kSioUnreachable ? OpenError::Unreachable
                                                      : OpenError::Refused;
        return kLibraryRefused;
    }
    if (!ConfigurePort()) {
        m_library.sio_close(m_PortNo);
        m_LastOpenError = OpenError::SettingRefused;
        return kLibraryRefused;
    }
    m_PortOpen = true;
    m_LastOpenError = OpenError::None;
    if (m_oTimer)
        m_oTimer->start();
    return kOpened;
}

bool cComm::ConfigurePort()
{
    const std::int32_t mode = m_ParityCode | m_DataBitsCode | m_StopBitsCode;
    if (m_library.sio_ioctl(m_PortNo, m_BaudCode, mode) != kSioOk)
        return false;
    const std::int32_t flowMode = (m_HwFlow == 1 ? 3 : 0) + (m_SwFlow == 1 ? 12 : 0);
    if (m_library.sio_flowctrl(m_PortNo, flowMode) != kSioOk)
        return false;
    // The module uses neither modem line: a driver that refuses them fails no open
    // (ModemLinesRefused tells it); only a port lost meanwhile does.
    const std::int32_t dtr = m_library.sio_DTR(m_PortNo, m_DtrState);
    const std::int32_t rts = m_HwFlow == 0 ? m_library.sio_RTS(m_PortNo, m_RtsState) : kSioOk;
    if (dtr == kSioPortLost || rts == kSioPortLost)
        return false;
    m_ModemLinesRefused = dtr != kSioOk || rts != kSioOk;
    m_library.sio_SetWriteTimeouts(m_PortNo, standingWriteTimeout(m_library.sio_getbaud(m_PortNo)));
    return true;
}

void cComm::CloseComm()
{
    const bool wasOpen = m_PortOpen;
    closePort();
    if (wasOpen)
        emit PortClosed();
}

void cComm::closePort()
{
    m_library.sio_close(m_PortNo);
    m_PortOpen = false;
}

void cComm::SetPromptInput(bool on)
{
    m_promptInput = on;
    std::function<void()> arrived;
    // Through the event loop: the library may tell of bytes from within the poll's own read.
    if (on)
        arrived = [this] {
            QMetaObject::invokeMethod(this, &cComm::promptPoll, Qt::QueuedConnection);
        };
    m_library.watchInput(m_PortNo, std::move(arrived));
}

void cComm::promptPoll()
{
    if (!m_promptInput || !m_PortOpen)
        return;
    poll();
    emit InputPolled();
}

bool cComm::SendData(const Bytes& arrData)
{
    std::int32_t heldTimeout = 0;
    m_library.sio_GetWriteTimeouts(m_PortNo, heldTimeout);
    m_library.sio_SetWriteTimeouts(m_PortNo, sendWriteTimeout(m_library.sio_getbaud(m_PortNo)));
    const auto length = static_cast<std::int32_t>(arrData.size());
    const std::int32_t written =
        m_library.sio_write(m_PortNo, reinterpret_cast<const char*>(arrData.data()), length);
    m_library.sio_SetWriteTimeouts(m_PortNo, heldTimeout);
    emit OnSend(arrData);
    return written == length;
}

void cComm::poll()
{
    const std::int32_t n =
        m_library.sio_read(m_PortNo, m_ReadChunk.data(), static_cast<std::int32_t>(kReadChunkSize));
    if (n > 0) {
        // Bytes that find the store full are dropped until GetData empties it.
        const auto got = std::min(static_cast<std::size_t>(n), kReadChunkSize);
        const auto room = kRxBufferSize - static_cast<std::size_t>(m_DataLen);
        const auto kept = std::min(got, room);
        std::memcpy(m_RxBuffer.data() + m_DataLen, m_ReadChunk.data(), kept);
        m_DataLen += static_cast<std::int32_t>(kept);
        m_RxIdle = false;
        m_LastRxTick = m_ticks.now();
    } else if (n == kSioPortLost && m_PortOpen) {
        noticeLostPort();
    }

    if (!m_RxIdle) {
        const std::uint32_t elapsed = m_ticks.now() - m_LastRxTick; // modulo 2^32
        if (elapsed > static_cast<std::uint32_t>(m_QuietGap)) {
            m_RxIdle = true;
            emit OnComm();
        }
    }
}

void cComm::noticeLostPort()
{
    // Closed once, here; the poll timer keeps ticking and reads nothing from the closed port.
    closePort();
    emit PortLost();
}

Bytes cComm::GetData()
{
    const auto n = static_cast<std::size_t>(m_DataLen);
    Bytes result =
        n == 0 ? Bytes{m_RxBuffer[0]}
               : Bytes(m_RxBuffer.begin(), m_RxBuffer.begin() + static_cast<std::ptrdiff_t>(n));
    m_DataLen = 0;
    return result;
}

void cComm::DiscardPending()
{
    // The dropped bytes end their reception too: no OnComm follows for bytes nobody will see.
    if (m_PortOpen)
        m_library.sio_flush(m_PortNo, kSioFlushInput);
    m_DataLen = 0;
    m_RxIdle = true;
}

} // namespace vx16t
