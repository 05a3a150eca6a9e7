#include "serial/portprobe.h"

namespace vx16t {

// Without a POSIX device tree the system's list is all we know; opening tells the rest.
PortStatus ProbePort(const QString&, const QStringList&, const QString&)
{
    return {};
}

bool RemoveStaleLockFiles(const QString&, const QStringList&)
{
    return false;
}

} // namespace vx16t
