/*
 * Builds the port scan's read request from the register constants and gives it back as hex text.
 */
#include "protocol/probe.h"

#include "protocol/frame.h"
#include "protocol/modbus.h"
#include "protocol/registers.h"

namespace vx16t {

namespace {
constexpr std::uint8_t kAnyStation = 0;
} // namespace

std::string ProbeCommandText()
{
    // Address and count go high byte first: a count of 5 becomes 00 05. No CRC is included;
    // FrameForStation appends one to such a text.
    const Bytes request{kAnyStation,
                        kFunctionReadHolding,
                        static_cast<std::uint8_t>(reg::kProbeFirst >> 8),
                        static_cast<std::uint8_t>(reg::kProbeFirst & 0xFFU),
                        static_cast<std::uint8_t>(reg::kProbeCount >> 8),
                        static_cast<std::uint8_t>(reg::kProbeCount & 0xFFU)};
    return GetHEXString(request);
}

} // namespace vx16t
