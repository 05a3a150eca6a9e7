#include "exchange.h"

namespace vx16t {

Reception JudgeReception(ByteView bytes, std::int32_t kind)
{
    if (bytes.size() < 2)
        return {Verdict::TooShort, {}};
    if (!CheckCRC(bytes, FrameCount(bytes)) || bytes.size() > static_cast<std::size_t>(FrameCount(bytes)))
        return {Verdict::BadCrc, {}};
    return {Verdict::Accepted, DecodeReply(bytes, kind)};
}

std::string_view ExceptionName(std::uint8_t code)
{
    switch (code) {
    case 0x01:
        return "非法功能码";
    case 0x02:
        return "非法数据地址";
    case 0x03:
        return "非法数据值";
    case 0x04:
        return "从站设备故障";
    case 0x05:
        return "确认";
    case 0x06:
        return "从站设备忙";
    case 0x08:
        return "存储奇偶性差错";
    case 0x0A:
        return "网关路径不可用";
    case 0x0B:
        return "网关目标设备无响应";
    default:
        return "未知异常";
    }
}

} // namespace vx16t
