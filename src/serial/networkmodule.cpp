// The network transports from the module vx16t-net (networktransport.h), loaded the first time a
// network line opens.

#include "programmodule/programmodule.h"
#include "serial/networkentry.h"
#include "serial/networktransport.h"

namespace vx16t {

LineTransport::Opened OpenNetworkTransport(const QString& device)
{
    static ProgramModule network(QT_TRANSLATE_NOOP("programmodule", "网络模块"),
                                 QStringLiteral(VX16T_NETWORK_MODULE_NAME), {kNetworkOpenEntry});
    LineTransport::Opened opened;
    if (const QString problem = network.problem(); !problem.isEmpty()) {
        opened.error = LineError::MissingPart;
        opened.reason = problem;
        return opened;
    }
    reinterpret_cast<NetworkOpenEntry>(network.entry(0))(&device, &opened);
    return opened;
}

} // namespace vx16t
