#pragma once
// Port names as the tool shows, saves and accepts them: port n is "COMn". One definition for the
// port list, the settings file, the scan's log and the command line.

#include <QString>
#include <QStringView>
#include <optional>

namespace vx16t {

// "COM5" for 5.
QString PortName(int port);
// 5 for "COM5" or "com5"; std::nullopt for anything else (no number, zero, other text after it).
std::optional<int> ParsePortName(QStringView text);
// The port number at the start of a port list entry: 12 for "COM12" and for "COM12  /dev/ttyUSB3
// (FTDI ...)"; 0 when the entry does not start with a port name.
int PortNumberOfEntry(QStringView entry);

} // namespace vx16t
