#pragma once
// Modbus TCP framing: the MBAP header (transaction id, protocol id 0, length of unit id and PDU,
// unit id) in front of a PDU without CRC, and its RTU counterpart (station, PDU, CRC-16). The
// same frame carries requests and replies. Pure functions; no sockets.

#include "protocol/frame.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vx16t {

// Transaction id, protocol id, length, unit id.
inline constexpr std::size_t kMbapHeaderLength = 7;
// The length field counts the unit id and the PDU: 1 + 1..253.
inline constexpr std::size_t kMbapMaxLength = 254;
// The longest PDU: an RTU frame of 256 bytes less station and CRC.
inline constexpr std::size_t kMaxPduLength = kMbapMaxLength - 1;

struct MbapAdu {
    std::uint16_t transaction = 0;
    std::uint8_t unit = 0;
    Bytes pdu; // function and data
};

enum class MbapCut {
    Frame,      // one frame taken from the front of the bytes
    Incomplete, // more bytes are needed
    Broken,     // protocol id not 0 or a length out of range: the stream is out of step
};

// Takes the first frame from `bytes` (removing its bytes) into `adu`.
MbapCut CutMbapAdu(Bytes& bytes, MbapAdu& adu);

// What makes the header at the front of `bytes` (at least its first six bytes) no header.
enum class MbapFault {
    None,
    ProtocolId,     // the protocol id is not 0 (Modbus)
    LengthTooShort, // the length is below 2: no room for the unit id and a function
    LengthTooLong,  // the length is above 254: longer than any Modbus frame
};
MbapFault MbapHeaderFault(ByteView bytes);

// Where, from `from` on, the next header without fault that carries `transaction` begins: where
// the stream is taken up again after bytes that are no frame. bytes.size() when none is there.
std::size_t FindMbapHeader(ByteView bytes, std::size_t from, std::uint16_t transaction);

// The MBAP frame of a PDU: header with the transaction and unit id, then the PDU.
Bytes MbapFrame(std::uint16_t transaction, std::uint8_t unit, ByteView pdu);

// The RTU frame of a PDU for `station`: station, PDU, CRC.
Bytes RtuFrameOf(std::uint8_t station, ByteView pdu);

// The MBAP request that carries an RTU frame: the unit id is its station byte, the PDU what lies
// between station and CRC. std::nullopt when the bytes are no RTU frame (shorter than station,
// function and CRC, longer than 256 bytes, or a wrong CRC).
std::optional<Bytes> MbapOfRtuFrame(std::uint16_t transaction, ByteView rtuFrame);

} // namespace vx16t
