#include "exchange.h"

namespace vx16t {

PreparedResult PrepareRequest(const Operation& op, const FieldValues& fields)
{
    HandlerResult handled = RunHandler(op, fields);
    if (const auto* refused = std::get_if<Refused>(&handled))
        return *refused;
    if (const auto* unreadable = std::get_if<UnreadableInput>(&handled))
        return *unreadable;
    Request& request = std::get<Request>(handled);
    std::optional<Bytes> frame = FrameFromCommandText(request.commandText);
    if (!frame)
        return Refused{};
    PreparedRequest prepared;
    prepared.kind = request.kind;
    prepared.blanked = std::move(request.blanked);
    prepared.monitorText = GetHEXString(*frame);
    prepared.frame = std::move(*frame);
    return prepared;
}

Reception JudgeReception(ByteView bytes, std::int32_t kind)
{
    if (bytes.size() < 2)
        return {Verdict::TooShort, {}};
    if (!CheckCRC(bytes, FrameCount(bytes)) || bytes.size() > static_cast<std::size_t>(FrameCount(bytes)))
        return {Verdict::BadCrc, {}};
    return {Verdict::Accepted, DecodeReply(bytes, kind)};
}

} // namespace vx16t
