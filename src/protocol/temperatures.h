#pragma once
// The read of the eight live temperatures in one request (the catalogue's read of CH1..CH8),
// addressed to any station, and what its reply holds. For callers that poll them again and again
// (the live trend); pure functions, no Qt.

#include "protocol/frame.h"
#include "protocol/registers.h"
#include "protocol/rtu.h"

#include <array>
#include <cstdint>

namespace vx16t {

// The catalogue's read of the registers CH1..CH8, sent to `station` (0..247; 0 reaches any
// module).
Bytes TemperaturesRequest(std::uint8_t station);

struct TemperaturesReply {
    ReplyFault fault = ReplyFault::Incomplete;
    std::array<std::int16_t, reg::kChannels> tenths{}; // fault None: signed tenths, kNoReading open
    std::uint8_t exceptionCode = 0;                    // fault Exception: its code
};

// Judges a complete reply to `request` (CheckReply) and takes the eight values out of a good one.
TemperaturesReply JudgeTemperatures(ByteView request, ByteView reply);

} // namespace vx16t
