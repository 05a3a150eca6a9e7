#pragma once
// Modbus RTU framing checks for the requests of the catalogue: how long the reply to a request is,
// when a reply being received is complete, and whether a complete reply answers its request.
// Pure functions; no Qt.

#include "protocol/frame.h"
#include "protocol/modbus.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vx16t {

// The frame of a command text sent to the given station: the text's first byte (its station byte)
// is replaced, then the CRC appended, low byte first. std::nullopt when the text has a format
// error or no byte at all.
std::optional<Bytes> FrameForStation(std::string_view commandText, std::uint8_t station);

// Length of the normal reply to a request frame: 5 + 2 per register for function 03, 8 for
// functions 06 and 16 (the echo of the request's header). 0 for a request that is no such frame.
std::size_t ExpectedReplyLength(ByteView request);

// How many bytes the reply that starts with `received` has in all: the exception reply's 5 once
// its function byte shows the exception bit, otherwise ExpectedReplyLength(request).
std::size_t ReplyLengthSoFar(ByteView request, ByteView received);

enum class ReplyFault : std::uint8_t {
    None,
    Incomplete, // fewer bytes than the reply needs
    BadCrc,
    WrongStation,   // not the station asked (any station may answer a request to station 0)
    WrongFunction,  // neither the function asked nor its exception
    WrongByteCount, // function 03: the byte count is not 2 per register asked, or the length
                    // disagrees
    WrongEcho, // functions 06 and 16: the reply does not repeat the request's address and value
    Exception, // a well-formed exception reply; see exceptionCode
    // What else a read can end with: told by the exchange and the decoder, never by CheckReply.
    NoReply,     // nothing came within the reply time-out
    TooEarly,    // a reply complete before request and reply could cross the line
    Doubtful,    // a reply that may be an older request's: the module answers late
    InvalidCode, // a code outside the module's lists (baud, stop bits, parity, type)
};

// The fault's name where a program reads it (a JSON report): "no-reply", "bad-crc". Never
// translated; "" for None.
std::string_view ReplyFaultKey(ReplyFault fault);

struct ReplyCheck {
    ReplyFault fault = ReplyFault::None;
    std::uint8_t exceptionCode = 0; // set for ReplyFault::Exception
    std::vector<std::uint16_t>
        registers; // function 03 with no fault: the registers, first one first
};

// Judges a complete reply against the request that it answers, in this order: length, CRC,
// station, function (exception), byte count or echo. Never fails; the fault says what is wrong.
ReplyCheck CheckReply(ByteView request, ByteView reply);

} // namespace vx16t
