/*
 * Turns a button press into bytes for the line and judges the bytes that come back. The handler's
 * command text goes through FrameFromCommandText to become the frame, and a reply has to pass the
 * length and CRC checks before DecodeReply sees it. No function here keeps state, so the caller
 * hands the request's kind back to JudgeReception.
 */
#include "protocol/exchange.h"

#include "protocol/rtu.h"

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
    // The monitor text and the station are read before the move below takes the bytes away.
    prepared.monitorText = GetHEXString(*frame);
    prepared.station = frame->front(); // a command text's first byte is its station
    prepared.frame = std::move(*frame);
    return prepared;
}

std::optional<Bytes> FrameToStation(const Operation& op, FieldValues fields, std::uint8_t station)
{
    fields.setText(Field::Slaveaddr, std::to_string(station));
    const HandlerResult built = RunHandler(op, fields);
    const auto* request = std::get_if<Request>(&built);
    return request ? FrameForStation(request->commandText, station) : std::nullopt;
}

Reception JudgeReception(ByteView bytes, std::int32_t kind)
{
    if (bytes.size() < 2)
        return {Verdict::TooShort, {}};
    // FrameCount stops at 32767, so the size comparison also rejects a longer buffer whose first
    // 32767 bytes pass the CRC.
    if (!CheckCRC(bytes, FrameCount(bytes)) ||
        bytes.size() > static_cast<std::size_t>(FrameCount(bytes)))
        return {Verdict::BadCrc, {}};
    return {Verdict::Accepted, DecodeReply(bytes, kind)};
}

} // namespace vx16t
