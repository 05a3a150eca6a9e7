#pragma once
// How a line reaches the network transports (tcp:// and mbtcp://, tcptransport.h and
// modbustcptransport.h), the only part of the serial layer that needs Qt Network. A program either
// has them linked in (vx16t_network, the default) or loads them from the module vx16t-net the
// first time a network line opens (vx16t_network_loader: a program with the target property
// VX16T_NETWORK_AS_MODULE, vx16t-cli, whose serial commands then start without Qt Network). The
// build links one of the two; each defines OpenNetworkTransport.

#include "serial/linetransport.h"

namespace vx16t {

// Opens the network line that `device` names (Line::isNetworkName). Fails as TcpTransport::open,
// or with MissingPart when the module cannot be loaded, saying why.
LineTransport::Opened OpenNetworkTransport(const QString& device);

} // namespace vx16t
