// Systems without the POSIX socket calls used here: the simulated line serves no TCP.
#include "sim/TcpServer.h"

namespace vx16t::sim {

struct TcpServer::Impl {};

std::unique_ptr<TcpServer> TcpServer::listen(Framing, std::uint16_t, LineHandler,
                                             std::string& error, TcpLimits)
{
    error = "TCP is not available to the simulated module on this system";
    return nullptr;
}

TcpServer::TcpServer(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
TcpServer::~TcpServer() = default;
std::uint16_t TcpServer::port() const
{
    return 0;
}

} // namespace vx16t::sim
