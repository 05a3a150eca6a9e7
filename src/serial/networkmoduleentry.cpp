// The network module: the only part of vx16t-cli that links Qt Network, loaded by
// networkmodule.cpp when a network line opens.

#include "serial/networkentry.h"
#include "serial/networktransport.h"

#include <QtGlobal>
#include <type_traits>

extern "C" {

Q_DECL_EXPORT void vx16t_net_open_1(const QString* device, vx16t::LineTransport::Opened* opened)
{
    *opened = vx16t::OpenNetworkTransport(*device);
}

} // extern "C"

// The entry's type is the one the loader calls it by.
static_assert(std::is_same_v<decltype(&vx16t_net_open_1), vx16t::NetworkOpenEntry>);
