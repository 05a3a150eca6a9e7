/*
 * Opens the connection and lays the RTU channel over the socket that the base class holds.
 */
#include "serial/modbustcptransport.h"

namespace vx16t {

LineTransport::Opened ModbusTcpTransport::open(const QString& device)
{
    Opened result;
    if (auto socket = connectTo(device, QStringLiteral("mbtcp"), result))
        result.transport = std::make_unique<ModbusTcpTransport>(std::move(socket));
    return result;
}

ModbusTcpTransport::ModbusTcpTransport(std::unique_ptr<QTcpSocket> socket)
    : TcpTransport(std::move(socket)), m_channel(this->socket())
{
}

ModbusTcpTransport::~ModbusTcpTransport()
{
    // Listeners are cut off first, so that closing signals none of them during destruction.
    m_channel.disconnect();
    m_channel.close();
}

} // namespace vx16t
