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

} // namespace vx16t
