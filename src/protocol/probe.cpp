#include "probe.h"

#include "registers.h"

namespace vx16t {

namespace {

constexpr std::uint8_t kAnyStation = 0;
constexpr std::uint8_t kReadHolding = 0x03;

void appendByte(std::string& text, unsigned value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (!text.empty())
        text.push_back(' ');
    text.push_back(kDigits[(value >> 4) & 0x0F]);
    text.push_back(kDigits[value & 0x0F]);
}

} // namespace

std::string ProbeCommandText()
{
    std::string text;
    appendByte(text, kAnyStation);
    appendByte(text, kReadHolding);
    appendByte(text, reg::kProbeFirst >> 8);
    appendByte(text, reg::kProbeFirst & 0xFFU);
    appendByte(text, reg::kProbeCount >> 8);
    appendByte(text, reg::kProbeCount & 0xFFU);
    return text;
}

} // namespace vx16t
