// The network transports linked into the program (networktransport.h).

#include "serial/line.h"
#include "serial/modbustcptransport.h"
#include "serial/networktransport.h"
#include "serial/tcptransport.h"

namespace vx16t {

LineTransport::Opened OpenNetworkTransport(const QString& device)
{
    if (Line::isModbusTcpName(device))
        return ModbusTcpTransport::open(device);
    return TcpTransport::open(device);
}

} // namespace vx16t
