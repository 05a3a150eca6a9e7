#include "modbus.h"

#include "texts.h"

#include <cmath>

namespace vx16t {

std::string_view ExceptionName(std::uint8_t code)
{
    switch (static_cast<ModbusException>(code)) {
    case ModbusException::IllegalFunction:
        return VX16T_TRANSLATE_NOOP("protocol", "非法功能码");
    case ModbusException::IllegalDataAddress:
        return VX16T_TRANSLATE_NOOP("protocol", "非法数据地址");
    case ModbusException::IllegalDataValue:
        return VX16T_TRANSLATE_NOOP("protocol", "非法数据值");
    case ModbusException::ServerDeviceFailure:
        return VX16T_TRANSLATE_NOOP("protocol", "从站设备故障");
    case ModbusException::Acknowledge:
        return VX16T_TRANSLATE_NOOP("protocol", "确认");
    case ModbusException::ServerDeviceBusy:
        return VX16T_TRANSLATE_NOOP("protocol", "从站设备忙");
    case ModbusException::MemoryParityError:
        return VX16T_TRANSLATE_NOOP("protocol", "存储奇偶性差错");
    case ModbusException::GatewayPathUnavailable:
        return VX16T_TRANSLATE_NOOP("protocol", "网关路径不可用");
    case ModbusException::GatewayTargetFailedToRespond:
        return VX16T_TRANSLATE_NOOP("protocol", "网关目标设备无响应");
    }
    return VX16T_TRANSLATE_NOOP("protocol", "未知异常");
}

void AppendCrc(Bytes& frame)
{
    const auto n = frame.size();
    frame.resize(n + 2);
    GetCRC(frame, FrameCount(ByteView(frame).first(n)), frame[n], frame[n + 1]);
}

Bytes WithCrc(Bytes body)
{
    AppendCrc(body);
    return body;
}

std::chrono::microseconds CharacterTime(std::int32_t baud, int bitsPerCharacter)
{
    if (baud <= 0)
        return std::chrono::microseconds{0};
    const std::int64_t micros = std::int64_t{bitsPerCharacter} * 1'000'000;
    return std::chrono::microseconds{(micros + baud - 1) / baud};
}

std::chrono::microseconds InterFrameSilence(std::int32_t baud)
{
    constexpr std::int32_t kFixedAbove = 19200;
    constexpr std::chrono::microseconds kFixedSilence{1750};
    if (baud > kFixedAbove)
        return kFixedSilence;
    return CharacterTime(baud) * 7 / 2;
}

std::int64_t WireTimeMicros(std::size_t bytes, std::int32_t baud)
{
    if (baud <= 0)
        return 0;
    return static_cast<std::int64_t>(bytes) * kPlainBitsPerCharacter * 1'000'000 / baud;
}

std::int64_t MinimumExchangeMicros(std::size_t requestBytes, std::size_t replyBytes,
                                   std::int32_t baud)
{
    return WireTimeMicros(requestBytes + replyBytes, baud);
}

std::int32_t ScanReplyTimeoutMs(std::size_t probeBytes, std::int32_t baud)
{
    if (baud <= 0)
        return kMinScanReplyTimeoutMs;
    // bytes * 10 bits / rate seconds, times 4.5, in ms; nearbyint rounds a half to even.
    const double ms = static_cast<double>(probeBytes) * kPlainBitsPerCharacter * 4500.0 / baud;
    const auto rounded = static_cast<std::int32_t>(std::nearbyint(ms));
    return rounded < kMinScanReplyTimeoutMs ? kMinScanReplyTimeoutMs : rounded;
}

} // namespace vx16t
