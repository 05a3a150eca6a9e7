#pragma once
// Whether a device path is a pseudo-terminal (a pty slave, or a link to one). Such a device has no
// modem lines and keeps no parity, so those settings may fail on it without failing the open.

#include <QString>

namespace vx16t {

bool isPseudoTerminal(const QString& device);

} // namespace vx16t
