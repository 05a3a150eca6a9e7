#pragma once
// Modbus TCP as a gateway in front of the simulated line speaks it: the MBAP header
// (transaction id, protocol 0, length of unit id and PDU, unit id) and a PDU without CRC, turned
// into an RTU frame for the modules and back. Pure functions; no sockets.
//
// Unit ids, as common Modbus TCP to RTU gateways take them: 1..247 is that station; 0 goes on
// the line as station 0 (every module hears it, and this module answers station 0); 255, the id
// Modbus TCP uses for "the device itself", also goes out as station 0, so a client that does not
// know the station reaches a lone module. 248..254 name no station: exception 0x0A (gateway path
// unavailable). A request the line gives no usable reply to (nobody at that station, a collision,
// a bad CRC, another station answering) gets exception 0x0B (gateway target failed to respond).

#include "frame.h"

#include <cstdint>
#include <optional>

namespace vx16t::sim {

// Transaction id, protocol id, length, unit id.
inline constexpr std::size_t kMbapHeaderLength = 7;
// The length field counts the unit id and the PDU: 1 + 1..253.
inline constexpr std::size_t kMbapMaxLength = 254;

struct MbapRequest {
    std::uint16_t transaction = 0;
    std::uint8_t unit = 0;
    Bytes pdu; // function and data
};

enum class MbapCut {
    Request,    // one request taken from the front of the bytes
    Incomplete, // more bytes are needed
    Broken,     // protocol id not 0 or a length out of range: the stream is out of step
};

// Takes the first request from `bytes` (removing its bytes) into `request`.
MbapCut CutMbapRequest(Bytes& bytes, MbapRequest& request);

// The RTU station a unit id goes to on the line; std::nullopt for 248..254.
std::optional<std::uint8_t> StationOfUnit(std::uint8_t unit);

// The RTU frame of a request to `station`: station, PDU, CRC.
Bytes RtuFrameOf(std::uint8_t station, ByteView pdu);

// The PDU a gateway gives back for the RTU bytes the line answered `rtuRequest` with: the reply's
// PDU when it is a frame with a right CRC from the station asked (any station for station 0),
// otherwise exception 0x0B for the request's function.
Bytes GatewayReplyPdu(ByteView rtuRequest, ByteView rtuReply);

// An exception PDU: the function with the exception bit, and the code.
Bytes ExceptionPdu(std::uint8_t function, std::uint8_t code);

// The MBAP frame of a reply: header with the request's transaction and unit id, then the PDU.
Bytes MbapFrame(std::uint16_t transaction, std::uint8_t unit, ByteView pdu);

} // namespace vx16t::sim
