#include "ModbusTcp.h"

#include "modbus.h"

namespace vx16t::sim {

namespace {

constexpr std::uint8_t kHighestStation = 247;
constexpr std::uint8_t kUnitItself = 255;

std::uint16_t wordAt(ByteView bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

void appendWord(Bytes& bytes, std::uint16_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

} // namespace

MbapCut CutMbapRequest(Bytes& bytes, MbapRequest& request)
{
    if (bytes.size() < kMbapHeaderLength)
        return MbapCut::Incomplete;
    const std::uint16_t protocol = wordAt(bytes, 2);
    const std::size_t length = wordAt(bytes, 4);
    // At least the unit id and a function code.
    if (protocol != 0 || length < 2 || length > kMbapMaxLength)
        return MbapCut::Broken;
    if (bytes.size() < 6 + length)
        return MbapCut::Incomplete;
    request.transaction = wordAt(bytes, 0);
    request.unit = bytes[6];
    const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(kMbapHeaderLength);
    const auto end = bytes.begin() + static_cast<std::ptrdiff_t>(6 + length);
    request.pdu.assign(begin, end);
    bytes.erase(bytes.begin(), end);
    return MbapCut::Request;
}

std::optional<std::uint8_t> StationOfUnit(std::uint8_t unit)
{
    if (unit == kUnitItself)
        return std::uint8_t{0};
    if (unit <= kHighestStation)
        return unit;
    return std::nullopt;
}

Bytes RtuFrameOf(std::uint8_t station, ByteView pdu)
{
    Bytes frame{station};
    frame.insert(frame.end(), pdu.begin(), pdu.end());
    return WithCrc(std::move(frame));
}

Bytes ExceptionPdu(std::uint8_t function, std::uint8_t code)
{
    return Bytes{ExceptionFunction(function), code};
}

Bytes GatewayReplyPdu(ByteView rtuRequest, ByteView rtuReply)
{
    const std::uint8_t station = rtuRequest[0];
    const bool usable = rtuReply.size() >= 4 && CheckCRC(rtuReply, FrameCount(rtuReply)) &&
                        (station == 0 || rtuReply[0] == station);
    if (!usable)
        return ExceptionPdu(rtuRequest[1], static_cast<std::uint8_t>(
                                               ModbusException::GatewayTargetFailedToRespond));
    return Bytes(rtuReply.begin() + 1, rtuReply.end() - 2);
}

Bytes MbapFrame(std::uint16_t transaction, std::uint8_t unit, ByteView pdu)
{
    Bytes frame;
    appendWord(frame, transaction);
    appendWord(frame, 0);
    appendWord(frame, static_cast<std::uint16_t>(1 + pdu.size()));
    frame.push_back(unit);
    frame.insert(frame.end(), pdu.begin(), pdu.end());
    return frame;
}

} // namespace vx16t::sim
