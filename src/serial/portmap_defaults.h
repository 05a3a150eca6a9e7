#pragma once
// The device that the system itself calls port n, before any [Ports] entry; empty when it has
// none. One implementation per platform, chosen by CMake.

#include <QString>

namespace vx16t {

QString defaultPortDevice(int port);
// The other way round: n for the device that the system calls port n, 0 for any other device.
int defaultPortNumber(const QString& device);
// The first number beyond the defaults: devices outside them are numbered from here on.
int firstNumberBeyondDefaults();

} // namespace vx16t
