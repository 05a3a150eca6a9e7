#include "modbustcpchannel.h"

#include "mbap.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <algorithm>

namespace vx16t {

ModbusTcpChannel::ModbusTcpChannel(QTcpSocket& socket) : m_socket(socket)
{
    QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    connect(&m_socket, &QIODevice::readyRead, this, [this] {
        if (take())
            emit readyRead();
    });
}

ModbusTcpChannel::~ModbusTcpChannel() = default;

qint64 ModbusTcpChannel::bytesAvailable() const
{
    return qint64(m_rtuIn.size()) + QIODevice::bytesAvailable();
}

qint64 ModbusTcpChannel::bytesToWrite() const
{
    return m_socket.bytesToWrite();
}

bool ModbusTcpChannel::waitForReadyRead(int msecs)
{
    if (take())
        return true;
    const QDeadlineTimer deadline(msecs);
    // A socket's bytes may make no whole frame yet, or only a stray one: wait on.
    for (;;) {
        const bool more = m_socket.waitForReadyRead(int(deadline.remainingTime()));
        if (take())
            return true;
        if (!more || deadline.hasExpired())
            return false;
    }
}

bool ModbusTcpChannel::waitForBytesWritten(int msecs)
{
    return m_socket.waitForBytesWritten(msecs);
}

bool ModbusTcpChannel::take()
{
    if (m_socket.bytesAvailable() > 0) {
        const QByteArray bytes = m_socket.readAll();
        m_mbapIn.insert(m_mbapIn.end(), bytes.begin(), bytes.end());
    }
    MbapAdu adu;
    for (;;) {
        const MbapCut cut = CutMbapAdu(m_mbapIn, adu);
        if (cut == MbapCut::Incomplete)
            break;
        if (cut == MbapCut::Broken) {
            // No header to find the next frame by: what is here is dropped, and the next reply
            // starts afresh (a reply comes in a segment of its own).
            m_mbapIn.clear();
            break;
        }
        if (!m_outstanding || adu.transaction != *m_outstanding) {
            ++m_strayReplies;
            continue;
        }
        m_outstanding.reset();
        const Bytes frame = RtuFrameOf(adu.unit, adu.pdu);
        m_rtuIn.insert(m_rtuIn.end(), frame.begin(), frame.end());
    }
    return !m_rtuIn.empty();
}

qint64 ModbusTcpChannel::readData(char* data, qint64 maxSize)
{
    take();
    const auto n = std::min<qint64>(maxSize, qint64(m_rtuIn.size()));
    std::copy_n(m_rtuIn.begin(), n, data);
    m_rtuIn.erase(m_rtuIn.begin(), m_rtuIn.begin() + n);
    return n;
}

qint64 ModbusTcpChannel::writeData(const char* data, qint64 size)
{
    const ByteView frame(reinterpret_cast<const std::uint8_t*>(data), std::size_t(size));
    const std::uint16_t transaction = m_nextTransaction;
    const std::optional<Bytes> request = MbapOfRtuFrame(transaction, frame);
    if (!request) {
        setErrorString(QStringLiteral("not an RTU frame with a right CRC; nothing sent"));
        return -1;
    }
    // Whatever answers an earlier request from now on is stray.
    m_outstanding = transaction;
    ++m_nextTransaction;
    const auto length = qint64(request->size());
    if (m_socket.write(reinterpret_cast<const char*>(request->data()), length) != length) {
        setErrorString(m_socket.errorString());
        return -1;
    }
    return size;
}

} // namespace vx16t
