/*
 * Maps unit ids to stations and RTU replies to the PDUs a TCP client gets.
 */
#include "sim/ModbusTcp.h"

#include "protocol/modbus.h"

namespace vx16t::sim {

namespace {

constexpr std::uint8_t kUnitItself = 255;

} // namespace

std::optional<std::uint8_t> StationOfUnit(std::uint8_t unit)
{
    if (unit == kUnitItself)
        return std::uint8_t{0};
    if (unit <= kHighestStation)
        return unit;
    return std::nullopt;
}

Bytes ExceptionPdu(std::uint8_t function, std::uint8_t code)
{
    return Bytes{ExceptionFunction(function), code};
}

Bytes GatewayReplyPdu(ByteView rtuRequest, ByteView rtuReply)
{
    // The request must hold at least two bytes: its station and function are read unchecked.
    const std::uint8_t station = rtuRequest[0];
    const bool usable = rtuReply.size() >= 4 && CheckCRC(rtuReply, FrameCount(rtuReply)) &&
                        (station == 0 || rtuReply[0] == station);
    if (!usable)
        return ExceptionPdu(rtuRequest[1], static_cast<std::uint8_t>(
                                               ModbusException::GatewayTargetFailedToRespond));
    // Drops the station in front and the two CRC bytes behind; the size check leaves at least two
    // bytes.
    return Bytes(rtuReply.begin() + 1, rtuReply.end() - 2);
}

} // namespace vx16t::sim
