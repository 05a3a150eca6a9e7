#pragma once
// The port scan's probe and the line rates it tries: one place for the window's scan and
// vx16t-cli's.

#include <string>

namespace vx16t {

// The probe's command text: station 0 (any module) reads the probe registers with function 03,
// "00 03 00 00 00 05"; on the line 00 03 00 00 00 05 84 18.
std::string ProbeCommandText();

// The rates the scan tries on every port, slowest first, as the scan's own list text.
inline constexpr const char* kScanBaudListText =
    "300,600,1200,2400,4800,9600,19200,38400,56000,57600,115200";

} // namespace vx16t
