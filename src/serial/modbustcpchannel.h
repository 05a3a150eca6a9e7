#pragma once
// The RTU frames of a line carried as Modbus TCP over a connected socket: a frame written goes
// out as an MBAP request under a new transaction id (its CRC checked and dropped, the unit id its
// station byte); the MBAP reply to the request outstanding comes back as the RTU frame with its
// CRC. A reply under another transaction id (one that came too late, a duplicate) is dropped as
// stray. So everything above the line keeps speaking RTU. The reply's station byte is the unit id
// the gateway gives back: for a request to station 0 that is 0, as Modbus TCP does not say which
// module answered.

#include "frame.h"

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

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    // Takes exactly one whole RTU frame; -1 for bytes that are no frame (short, long, bad CRC).
    qint64 writeData(const char* data, qint64 size) override;

private:
    // Moves what the socket holds into frames; true when RTU bytes are waiting afterwards.
    bool take();

    QTcpSocket& m_socket;
    Bytes m_mbapIn; // received, not yet a whole MBAP frame
    Bytes m_rtuIn;  // translated replies not yet read
    std::uint16_t m_nextTransaction = 1;
    std::optional<std::uint16_t> m_outstanding;
    int m_strayReplies = 0;
};

} // namespace vx16t
