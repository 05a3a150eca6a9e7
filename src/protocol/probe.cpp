#include "probe.h"

#include "frame.h"
#include "modbus.h"
#include "registers.h"

namespace vx16t {

namespace {
constexpr std::uint8_t kAnyStation = 0;
} // namespace

std::string ProbeCommandText()
{
    const Bytes request{kAnyStation,
                        kFunctionReadHolding,
                        static_cast<std::uint8_t>(reg::kProbeFirst >> 8),
                        static_cast<std::uint8_t>(reg::kProbeFirst & 0xFFU),
                        static_cast<std::uint8_t>(reg::kProbeCount >> 8),
                        static_cast<std::uint8_t>(reg::kProbeCount & 0xFFU)};
    return GetHEXString(request);
}

} // namespace vx16t
