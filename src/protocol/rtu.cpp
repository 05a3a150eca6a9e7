/*
 * Turns command texts into request frames and judges the replies to them. The request is the
 * measure: its function and count give the normal reply length, and CheckReply then compares the
 * reply with it, stopping at the first fault. CheckReply takes its length from ReplyLengthSoFar,
 * so a caller that receives by that function ends a reply at the same byte. No state is kept
 * between calls.
 */
#include "protocol/rtu.h"

#include <algorithm>

namespace vx16t {

namespace {

// Reads a 16-bit value, high byte first; the caller makes sure that at + 1 is still inside the
// bytes.
std::uint16_t word(ByteView bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

} // namespace

std::optional<Bytes> FrameForStation(std::string_view commandText, std::uint8_t station)
{
    auto bytes = GetByteArrForHexString(std::string(commandText), " ");
    if (!bytes || bytes->empty())
        return std::nullopt;
    (*bytes)[0] = station;
    // The CRC covers the station byte, so it can only be computed once that byte is replaced.
    AppendCrc(*bytes);
    return bytes;
}

std::size_t ExpectedReplyLength(ByteView request)
{
    // Every request has station, function, a 16-bit address and a 16-bit value or count, and CRC.
    if (request.size() < 8)
        return 0;
    switch (request[1]) {
    case kFunctionReadHolding:
        // Station, function, byte count and CRC make 5; a read of 8 registers therefore expects 5
        // + 16 = 21 bytes.
        return 5 + 2 * std::size_t{word(request, 4)};
    case kFunctionWriteSingle:
    case kFunctionWriteMultiple:
        return 8;
    default:
        return 0;
    }
}

std::size_t ReplyLengthSoFar(ByteView request, ByteView received)
{
    // The function is the second byte, so until it has arrived the normal length is given; the
    // answer can then drop, for instance from 21 to 5.
    if (received.size() >= 2 && IsExceptionFunction(received[1]))
        return kExceptionReplyLength;
    return ExpectedReplyLength(request);
}

ReplyCheck CheckReply(ByteView request, ByteView reply)
{
    ReplyCheck check;
    const std::size_t needed = ReplyLengthSoFar(request, reply);
    if (needed == 0 || reply.size() < needed) {
        check.fault = ReplyFault::Incomplete;
        return check;
    }
    // Bytes after the expected length are cut off here, so they cannot upset the CRC check.
    reply = reply.first(needed);
    if (!CheckCRC(reply, FrameCount(reply))) {
        check.fault = ReplyFault::BadCrc;
        return check;
    }
    if (request[0] != 0 && reply[0] != request[0]) {
        check.fault = ReplyFault::WrongStation;
        return check;
    }
    // Only the exception of the function asked counts: for a request 03, a reply with 83 is an
    // exception, one with 86 a wrong function.
    if (reply[1] == ExceptionFunction(request[1])) {
        check.fault = ReplyFault::Exception;
        check.exceptionCode = reply[2];
        return check;
    }
    if (reply[1] != request[1]) {
        check.fault = ReplyFault::WrongFunction;
        return check;
    }
    if (request[1] == kFunctionReadHolding) {
        const std::size_t count = word(request, 4);
        // Once this holds, the loop stays inside the reply, whose length came from the same count.
        // The byte count is one byte, so 128 registers or more (256 bytes) never match.
        if (reply[2] != 2 * count) {
            check.fault = ReplyFault::WrongByteCount;
            return check;
        }
        for (std::size_t i = 0; i < count; ++i)
            check.registers.push_back(word(reply, 3 + 2 * i));
        return check;
    }
    // Function 06 repeats address and value, function 16 address and count: bytes 2 to 5 both.
    if (!std::equal(reply.begin() + 2, reply.begin() + 6, request.begin() + 2))
        check.fault = ReplyFault::WrongEcho;
    return check;
}

std::string_view ReplyFaultKey(ReplyFault fault)
{
    switch (fault) {
    case ReplyFault::None:
        return {};
    case ReplyFault::Incomplete:
        return "incomplete";
    case ReplyFault::BadCrc:
        return "bad-crc";
    case ReplyFault::WrongStation:
        return "wrong-station";
    case ReplyFault::WrongFunction:
        return "wrong-function";
    case ReplyFault::WrongByteCount:
        return "wrong-byte-count";
    case ReplyFault::WrongEcho:
        return "wrong-echo";
    case ReplyFault::Exception:
        return "exception";
    case ReplyFault::NoReply:
        return "no-reply";
    case ReplyFault::TooEarly:
        return "too-early";
    case ReplyFault::Doubtful:
        return "doubtful";
    case ReplyFault::InvalidCode:
        return "invalid-code";
    }
    return {};
}

} // namespace vx16t
