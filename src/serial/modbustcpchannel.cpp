#include "serial/modbustcpchannel.h"

#include "lang/text.h"
#include "protocol/mbap.h"
#include "protocol/modbus.h"
#include "protocol/rtu.h"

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

namespace {

QString hexOf(ByteView bytes)
{
    // Enough to recognise what came; a flood of garbage is not printed whole.
    constexpr std::size_t kShown = 16;
    QString text = HexText(bytes.first(std::min(bytes.size(), kShown)));
    if (bytes.size() > kShown)
        text += QStringLiteral(" ...");
    return text;
}

QString headerFaultText(MbapFault fault, ByteView bytes)
{
    const int length = bytes[4] << 8 | bytes[5];
    switch (fault) {
    case MbapFault::ProtocolId:
        return ModbusTcpChannel::tr("Modbus TCP 应答的协议标识为 %1，应为 0 (%2)")
            .arg(bytes[2] << 8 | bytes[3])
            .arg(hexOf(bytes));
    case MbapFault::LengthTooShort:
    case MbapFault::LengthTooLong:
        return ModbusTcpChannel::tr("Modbus TCP 应答的长度字段为 %1，应在 2~254 之间 (%2)")
            .arg(length)
            .arg(hexOf(bytes));
    case MbapFault::None:
        break;
    }
    return {};
}

} // namespace

QString ModbusTcpChannel::takeReplyFault()
{
    take();
    QString fault;
    fault.swap(m_replyFault);
    return fault;
}

void ModbusTcpChannel::faultReply(const QString& fault)
{
    if (!m_outstanding)
        return; // between requests nothing is asked: dropped bytes are no one's reply
    m_replyFault = fault;
    m_outstanding.reset();
}

bool ModbusTcpChannel::take()
{
    if (m_socket.bytesAvailable() > 0) {
        const QByteArray bytes = m_socket.readAll();
        m_mbapIn.insert(m_mbapIn.end(), bytes.begin(), bytes.end());
    }
    MbapAdu adu;
    QString garbage; // what was wrong with bytes before the next frame
    for (;;) {
        const MbapCut cut = CutMbapAdu(m_mbapIn, adu);
        if (cut == MbapCut::Incomplete)
            break;
        if (cut == MbapCut::Broken) {
            // Out of step: taken up at the next header of the transaction in flight, if any.
            garbage = headerFaultText(MbapHeaderFault(m_mbapIn), m_mbapIn);
            const std::size_t next =
                m_outstanding ? FindMbapHeader(m_mbapIn, 1, *m_outstanding) : m_mbapIn.size();
            m_mbapIn.erase(m_mbapIn.begin(), m_mbapIn.begin() + static_cast<std::ptrdiff_t>(next));
            continue;
        }
        if (!m_outstanding || adu.transaction != *m_outstanding) {
            ++m_strayReplies;
            continue;
        }
        // No CRC on Modbus TCP: a PDU of another length than the request calls for is said as
        // such, not left for a CRC check to take for noise.
        const Bytes frame = RtuFrameOf(adu.unit, adu.pdu);
        const bool exception = !adu.pdu.empty() && IsExceptionFunction(adu.pdu.front());
        const std::size_t expected = exception ? kExceptionReplyLength : m_expectedReply;
        if (expected != 0 && frame.size() != expected) {
            faultReply(tr("Modbus TCP 应答的长度不对: PDU %1 字节，此请求应为 %2 字节 (%3)")
                           .arg(adu.pdu.size())
                           .arg(expected - 3)
                           .arg(hexOf(MbapFrame(adu.transaction, adu.unit, adu.pdu))));
            continue;
        }
        m_outstanding.reset();
        garbage.clear(); // the reply came whole: what came before it is no fault of it
        m_rtuIn.insert(m_rtuIn.end(), frame.begin(), frame.end());
    }
    if (!garbage.isEmpty())
        faultReply(garbage);
    return !m_rtuIn.empty() || !m_replyFault.isEmpty();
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
    // What came before the request is no answer to it; whatever answers an earlier request from
    // now on is stray.
    take();
    m_mbapIn.clear();
    m_replyFault.clear();
    m_outstanding = transaction;
    m_expectedReply = ExpectedReplyLength(frame);
    ++m_nextTransaction;
    const auto length = qint64(request->size());
    if (m_socket.write(reinterpret_cast<const char*>(request->data()), length) != length) {
        setErrorString(m_socket.errorString());
        return -1;
    }
    return size;
}

} // namespace vx16t
