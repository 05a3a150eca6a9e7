#include "serial/ttydevice.h"

// Systems without terminal devices: the serial driver opens a port for one program only, and a
// failing port is taken as lost.

namespace vx16t {

QString deviceLocation(const QString& device)
{
    return device;
}

bool isPseudoTerminal(const QString&)
{
    return false;
}

DeviceLock::Result DeviceLock::acquire(const QString& device, QString*)
{
    m_device = device;
    return Result::Held;
}

void DeviceLock::release()
{
    m_device.clear();
}

bool DeviceLock::stillThere() const
{
    return false;
}

bool DeviceLock::openedByNoOtherProcess() const
{
    return false;
}

std::optional<DeviceLock::DriverSettings> DeviceLock::driverSettings() const
{
    return std::nullopt;
}

} // namespace vx16t
