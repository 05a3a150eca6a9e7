/*
 * Gives an exception byte its untranslated Chinese name and closes a frame with its CRC-16, where
 * WithCrc is AppendCrc applied to its own by-value body.
 */
#include "protocol/modbus.h"

#include "protocol/texts.h"

namespace vx16t {

std::string_view ExceptionName(std::uint8_t code)
{
    // Any byte may be cast, as the enum has a fixed underlying type; one without a case, such as
    // 0x07, falls out to the name after the switch.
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
    // Grow first: resizing can move the buffer, so the view and the references to the CRC bytes
    // are taken afterwards. With a 6-byte body the CRC goes into frame[6] and frame[7].
    frame.resize(n + 2);
    GetCRC(frame, FrameCount(ByteView(frame).first(n)), frame[n], frame[n + 1]);
}

Bytes WithCrc(Bytes body)
{
    AppendCrc(body);
    return body;
}

} // namespace vx16t
