#pragma once
// A line's bytes over a Modbus TCP connection to a gateway (mbtcp://HOST:PORT): each RTU frame
// written goes out as a Modbus TCP request with the station as unit id, and its reply is read back
// as the RTU frame (modbustcpchannel.h). Otherwise the connection of a transparent TCP line.

#include "serial/modbustcpchannel.h"
#include "serial/tcptransport.h"

#include <memory>

namespace vx16t {

class ModbusTcpTransport final : public TcpTransport {
public:
    // Connects to the gateway that `device` (mbtcp://HOST:PORT) names; fails as TcpTransport::open.
    static Opened open(const QString& device);

    explicit ModbusTcpTransport(std::unique_ptr<QTcpSocket> socket);
    ~ModbusTcpTransport() override;

    Kind kind() const override { return Kind::ModbusTcp; }
    // Takes one whole RTU frame a write (a failed write for bytes that are none).
    QIODevice& io() override { return m_channel; }

    QString takeReplyFault() override { return m_channel.takeReplyFault(); }
    bool hasReplyFault() const override { return m_channel.hasReplyFault(); }
    int droppedReplies() const override { return m_channel.strayReplies(); }

private:
    ModbusTcpChannel m_channel; // over the connection's socket
};

} // namespace vx16t
