#pragma once
// The decisions of the exchange of one request and its reply, apart from any port or window.

#include "protocol/catalogue.h"
#include "protocol/decoder.h"
#include "protocol/frame.h"
#include "protocol/modbus.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vx16t {

// One press, ready for the line: what the window stores, blanks, writes and logs, worked out in
// one call so that the window never stitches frame text, CRC and hex text together itself.
struct PreparedRequest {
    std::int32_t kind = kKindNone; // stored in PendingRequest when it is written
    std::vector<Field> blanked;    // fields the request blanks
    Bytes frame;                   // the command text's bytes and their CRC-16, low byte first
    std::uint8_t station = 0;      // the station the frame addresses; every module answers 0
    std::string monitorText;       // the frame as the monitor shows it (GetHEXString)
};
using PreparedResult = std::variant<PreparedRequest, Refused, UnreadableInput>;

// The handler steps of one button (RunHandler), then the frame and its monitor text. Refused and
// UnreadableInput pass through unchanged; a command text with a format error, which no operation
// of the catalogue makes, gives Refused.
PreparedResult PrepareRequest(const Operation& op, const FieldValues& fields);

// The frame of an operation addressed to `station`: its command text for these fields with the
// station byte replaced, also where the button's literal fixes station 0 (the reads of one
// module's report, a --station of the command-line tool). std::nullopt when the fields cannot be
// encoded.
std::optional<Bytes> FrameToStation(const Operation& op, FieldValues fields, std::uint8_t station);

enum class Verdict : std::uint8_t {
    TooShort, // fewer than 2 bytes
    BadCrc,
    Accepted, // decoded and logged
};

struct Reception {
    Verdict verdict;
    DecodedReply decoded; // empty unless accepted
};

// Judges the bytes collected after a quiet gap, under the kind of the last request.
Reception JudgeReception(ByteView bytes, std::int32_t kind);

} // namespace vx16t
