#pragma once
// Cuts the byte stream of the line into request frames the way the module does: by the length
// each function implies (03 and 06: 8 bytes; 16: 9 + its byte count), and by silence. Bytes
// that stay incomplete when the line falls silent are garbage and are dropped, which puts the
// splitter back in step; a frame of any other function ends at the silence.

#include "sim/ModuleState.h"

#include <vector>

namespace vx16t::sim {

class FrameSplitter {
public:
    // Adds bytes that arrived at now; gives the frames they complete, oldest first.
    std::vector<Bytes> feed(ByteView bytes, Clock::time_point now);
    // Called once the line has been quiet until now: gives the frame of an unknown function
    // still held, if any, and drops an incomplete one.
    std::vector<Bytes> flushIfSilent(Clock::time_point now);
    // When the bytes held will count as ended by silence; std::nullopt when nothing is held.
    std::optional<Clock::time_point> silenceDeadline() const;

    void setSilence(std::chrono::microseconds silence) { m_silence = silence; }
    std::chrono::microseconds silence() const { return m_silence; }
    void reset() { m_held.clear(); }
    bool empty() const { return m_held.empty(); }

private:
    // The length of the frame the held bytes start, 0 while that is not known yet or the
    // function has no fixed length.
    std::size_t expectedLength() const;

    Bytes m_held;
    Clock::time_point m_lastByte;
    std::chrono::microseconds m_silence{10'000};
};

} // namespace vx16t::sim
