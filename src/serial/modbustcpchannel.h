#pragma once
// The RTU frames of a line carried as Modbus TCP over a connected socket: a frame written goes
// out as an MBAP request under a new transaction id (its CRC checked and dropped, the unit id its
// station byte); the MBAP reply to the request outstanding comes back as the RTU frame with its
// CRC. Only the transaction in flight is answered: a reply under another transaction id (one that
// came too late, a duplicate, one ahead of its request) is dropped and counted. A reply that is no
// frame (a header out of step, garbage) or whose length does not fit the request is a fault of
// the reply in flight, said in replyFault(); after garbage the stream is taken up at the next
// header of the transaction in flight. So everything above the line keeps speaking RTU. The reply's
// station byte is the unit id the gateway gives back: for a request to station 0 that is 0, as
// Modbus TCP does not say which module answered.

#include "protocol/frame.h"

#include <QIODevice>
#include <cstdint>
#include <optional>

class QTcpSocket;

namespace vx16t {

class ModbusTcpChannel final : public QIODevice {
    Q_OBJECT
public:
    // The socket is borrowed, connected, and must outlive the channel. Opens the channel.
    explicit ModbusTcpChannel(QTcpSocket& socket);
    ~ModbusTcpChannel() override;

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    qint64 bytesToWrite() const override;
    bool waitForReadyRead(int msecs) override;
    bool waitForBytesWritten(int msecs) override;

    // Replies dropped because their transaction id was not the one outstanding.
    int strayReplies() const { return m_strayReplies; }
    // What was wrong with the reply to the request in flight, in the tool's words; empty when
    // nothing was. Taking it clears it. The request has had its answer then: what comes after it
    // is stray.
    QString takeReplyFault();
    bool hasReplyFault() const { return !m_replyFault.isEmpty(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    // Takes exactly one whole RTU frame; -1 for bytes that are no frame (short, long, bad CRC).
    qint64 writeData(const char* data, qint64 size) override;

private:
    // Moves what the socket holds into frames; true when RTU bytes or a reply fault are waiting
    // afterwards.
    bool take();
    // The fault of the reply in flight: noted, the request is answered.
    void faultReply(const QString& fault);

    QTcpSocket& m_socket;
    Bytes m_mbapIn; // received, not yet a whole MBAP frame
    Bytes m_rtuIn;  // translated replies not yet read
    std::uint16_t m_nextTransaction = 1;
    std::optional<std::uint16_t> m_outstanding;
    std::size_t m_expectedReply = 0; // the RTU length the request in flight calls for; 0 unknown
    int m_strayReplies = 0;
    QString m_replyFault;
};

} // namespace vx16t
