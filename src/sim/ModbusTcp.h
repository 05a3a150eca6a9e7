#pragma once
// Modbus TCP as a gateway in front of the simulated line speaks it: the MBAP header
// (mbap.h) turned into an RTU frame for the modules and back. Pure functions; no sockets.
//
// Unit ids, as common Modbus TCP to RTU gateways take them: 1..247 is that station; 0 goes on
// the line as station 0 (every module hears it, and this module answers station 0); 255, the id
// Modbus TCP uses for "the device itself", also goes out as station 0, so a client that does not
// know the station reaches a lone module. 248..254 name no station: exception 0x0A (gateway path
// unavailable). A request the line gives no usable reply to (nobody at that station, a collision,
// a bad CRC, another station answering) gets exception 0x0B (gateway target failed to respond).

#include "protocol/frame.h"
#include "protocol/mbap.h"

#include <cstdint>
#include <optional>

namespace vx16t::sim {

// The RTU station a unit id goes to on the line; std::nullopt for 248..254.
std::optional<std::uint8_t> StationOfUnit(std::uint8_t unit);

// The PDU a gateway gives back for the RTU bytes the line answered `rtuRequest` with: the reply's
// PDU when it is a frame with a right CRC from the station asked (any station for station 0),
// otherwise exception 0x0B for the request's function.
Bytes GatewayReplyPdu(ByteView rtuRequest, ByteView rtuReply);

// An exception PDU: the function with the exception bit, and the code.
Bytes ExceptionPdu(std::uint8_t function, std::uint8_t code);

} // namespace vx16t::sim
