#pragma once
// The device that the system itself calls port n, before any [Ports] entry; empty when it has
// none. One implementation per platform, chosen by CMake.

#include <QString>

namespace vx16t {

QString defaultPortDevice(int port);

} // namespace vx16t
