/*
 * Converts RTU frames to Modbus TCP frames and back, and cuts complete TCP frames off the front of
 * a receive buffer. The header's length field counts the unit id and the PDU but not the six bytes
 * before them, hence the 6 + length sums. CutMbapAdu can be repeated until it stops giving Frame;
 * after Broken the bytes are still in the buffer, and FindMbapHeader can search them for the next
 * plausible header.
 */
#include "protocol/mbap.h"

#include "protocol/modbus.h"

namespace vx16t {

namespace {

// Station, function, CRC low and high.
constexpr std::size_t kShortestRtuFrame = 4;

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

// Reads bytes 2 to 5 unchecked, so the caller must supply at least six. A wrong protocol id is
// reported ahead of a wrong length.
MbapFault MbapHeaderFault(ByteView bytes)
{
    const std::size_t length = wordAt(bytes, 4);
    if (wordAt(bytes, 2) != 0)
        return MbapFault::ProtocolId;
    if (length < 2) // at least the unit id and a function code
        return MbapFault::LengthTooShort;
    if (length > kMbapMaxLength)
        return MbapFault::LengthTooLong;
    return MbapFault::None;
}

std::size_t FindMbapHeader(ByteView bytes, std::size_t from, std::uint16_t transaction)
{
    // Six bytes are enough to test a candidate, because the unit id plays no part in it. A result
    // of bytes.size() means none was found.
    for (std::size_t at = from; at + kMbapHeaderLength - 1 <= bytes.size(); ++at) {
        const ByteView rest = bytes.subspan(at);
        if (wordAt(rest, 0) == transaction && MbapHeaderFault(rest) == MbapFault::None)
            return at;
    }
    return bytes.size();
}

MbapCut CutMbapAdu(Bytes& bytes, MbapAdu& adu)
{
    if (bytes.size() < kMbapHeaderLength)
        return MbapCut::Incomplete;
    const std::size_t length = wordAt(bytes, 4);
    // Judged before waiting for the body: a bad length could otherwise keep the caller waiting for
    // bytes that never come.
    if (MbapHeaderFault(bytes) != MbapFault::None)
        return MbapCut::Broken;
    if (bytes.size() < 6 + length)
        return MbapCut::Incomplete;
    adu.transaction = wordAt(bytes, 0);
    adu.unit = bytes[6];
    const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(kMbapHeaderLength);
    const auto end = bytes.begin() + static_cast<std::ptrdiff_t>(6 + length);
    adu.pdu.assign(begin, end);
    // Erasing comes last because it invalidates begin and end. Bytes after this frame move to the
    // front for the next call.
    bytes.erase(bytes.begin(), end);
    return MbapCut::Frame;
}

Bytes MbapFrame(std::uint16_t transaction, std::uint8_t unit, ByteView pdu)
{
    Bytes frame;
    frame.reserve(kMbapHeaderLength + pdu.size());
    appendWord(frame, transaction);
    appendWord(frame, 0);
    appendWord(frame, static_cast<std::uint16_t>(1 + pdu.size()));
    frame.push_back(unit);
    frame.insert(frame.end(), pdu.begin(), pdu.end());
    return frame;
}

Bytes RtuFrameOf(std::uint8_t station, ByteView pdu)
{
    Bytes frame{station};
    frame.insert(frame.end(), pdu.begin(), pdu.end());
    return WithCrc(std::move(frame));
}

std::optional<Bytes> MbapOfRtuFrame(std::uint16_t transaction, ByteView rtuFrame)
{
    // The 3 stands for the station and the two CRC bytes around the PDU. An 8-byte request thus
    // yields a 5-byte PDU.
    if (rtuFrame.size() < kShortestRtuFrame || rtuFrame.size() > kMaxPduLength + 3 ||
        !CheckCRC(rtuFrame, FrameCount(rtuFrame)))
        return std::nullopt;
    return MbapFrame(transaction, rtuFrame[0], rtuFrame.subspan(1, rtuFrame.size() - 3));
}

} // namespace vx16t
