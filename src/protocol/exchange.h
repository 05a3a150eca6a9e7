#pragma once
// The decisions of the exchange of one request and its reply, apart from any port or window.

#include "decoder.h"
#include "frame.h"
#include "modbus.h"

#include <cstdint>

namespace vx16t {

enum class Verdict : std::uint8_t {
    TooShort, // fewer than 2 bytes: dropped without a trace
    BadCrc,   // dropped without a trace
    Accepted, // decoded and logged
};

struct Reception {
    Verdict verdict;
    DecodedReply decoded; // empty unless accepted
};

// Judges the bytes collected after a quiet gap, under the kind of the last request.
Reception JudgeReception(ByteView bytes, std::int32_t kind);

} // namespace vx16t
