/*
 * Builds the read of the live channel temperatures from its catalogue entry and turns a good reply
 * into signed tenths, leaving the frame checks to CheckReply.
 */
#include "protocol/temperatures.h"

#include "protocol/catalogue.h"
#include "protocol/exchange.h"
#include "protocol/modbus.h"

#include <variant>

namespace vx16t {

Bytes TemperaturesRequest(std::uint8_t station)
{
    const Operation* op = FindOperation(kFunctionReadHolding, reg::kTempFirst, reg::kChannels);
    return FrameToStation(*op, {}, station).value();
}

TemperaturesReply JudgeTemperatures(ByteView request, ByteView reply)
{
    const ReplyCheck check = CheckReply(request, reply);
    TemperaturesReply judged;
    judged.fault = check.fault;
    judged.exceptionCode = check.exceptionCode;
    if (check.fault == ReplyFault::None && check.registers.size() != judged.tenths.size())
        judged.fault = ReplyFault::WrongByteCount; // a read of other registers
    if (judged.fault != ReplyFault::None)
        return judged;
    // The cast restores the sign: 0xFFF6 becomes -10, which is -1.0 degrees, and 0xF800 becomes
    // -2048, kNoReading.
    for (std::size_t c = 0; c < judged.tenths.size(); ++c)
        judged.tenths[c] = static_cast<std::int16_t>(check.registers[c]);
    return judged;
}

} // namespace vx16t
