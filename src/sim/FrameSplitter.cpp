/*
 * Collects bytes in one buffer and cuts it into frames by length or by silence. The caller
 * supplies the time and uses silenceDeadline() to know when to call flushIfSilent().
 */
#include "sim/FrameSplitter.h"

#include "protocol/modbus.h"

namespace vx16t::sim {

namespace {

// Longest frame kept while waiting for silence: a function 16 frame is at most 9 + 255 bytes.
constexpr std::size_t kMaxHeld = 264;

} // namespace

std::size_t FrameSplitter::expectedLength() const
{
    if (m_held.size() < 2)
        return 0;
    switch (m_held[1]) {
    case kFunctionReadHolding:
    case kFunctionWriteSingle:
        return 8;
    case kFunctionWriteMultiple:
        // The byte count is the seventh byte: two registers give 4, so 9 + 4 = 13 bytes.
        return m_held.size() >= 7 ? 9 + std::size_t{m_held[6]} : 0;
    default:
        return 0;
    }
}

std::vector<Bytes> FrameSplitter::feed(ByteView bytes, Clock::time_point now)
{
    std::vector<Bytes> frames;
    // Settles the old bytes first, while m_lastByte still holds their arrival time.
    if (!m_held.empty() && now - m_lastByte > m_silence)
        frames = flushIfSilent(now);
    m_lastByte = now;
    for (std::uint8_t byte : bytes) {
        m_held.push_back(byte);
        const std::size_t length = expectedLength();
        // Tested before the limit, so a frame of exactly 264 bytes still gets through.
        if (length != 0 && m_held.size() == length) {
            frames.push_back(std::move(m_held));
            m_held.clear();
        } else if (m_held.size() >= kMaxHeld) {
            m_held.clear(); // a stream no request could be; start over
        }
    }
    return frames;
}

std::vector<Bytes> FrameSplitter::flushIfSilent(Clock::time_point now)
{
    std::vector<Bytes> frames;
    if (m_held.empty() || now - m_lastByte <= m_silence)
        return frames;
    const bool fixedLength = m_held.size() >= 2 && (m_held[1] == kFunctionReadHolding ||
                                                    m_held[1] == kFunctionWriteSingle ||
                                                    m_held[1] == kFunctionWriteMultiple);
    // Four bytes are the least a frame has: station, function and two of CRC.
    if (!fixedLength && m_held.size() >= 4)
        frames.push_back(std::move(m_held));
    m_held.clear();
    return frames;
}

std::optional<Clock::time_point> FrameSplitter::silenceDeadline() const
{
    if (m_held.empty())
        return std::nullopt;
    // flushIfSilent() needs more than m_silence to pass, hence the extra microsecond.
    return m_lastByte + m_silence + std::chrono::microseconds{1};
}

} // namespace vx16t::sim
