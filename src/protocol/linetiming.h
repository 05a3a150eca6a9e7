#pragma once
// The line's timing rules, for every client of a line (the window's queue, the command line's
// client, the scan): the silence before a write, the reply time-outs, the quiet owed after a
// failure, when a reply may be stale, and how a time-out grows for a module seen answering late.
// Each rule is written once here, with its reason; no Qt.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vx16t {

// Bits of one character on the line: start, 8 data, parity when there is one, 1 or 2 stop bits.
constexpr int BitsPerCharacter(bool parity, bool twoStopBits)
{
    return 1 + 8 + (parity ? 1 : 0) + (twoStopBits ? 2 : 1);
}
// Modbus RTU reckons its timing with 11 bits a character whatever the framing.
inline constexpr int kModbusBitsPerCharacter = 11;
// This tool's wire-time estimates use the common 8N1 framing: 10 bits a character.
inline constexpr int kPlainBitsPerCharacter = 10;

// The time one character takes at `baud`, rounded up to the microsecond; 0 for a rate of 0 or
// less. 9600 baud, 11 bits: 1145.8 us -> 1146 us.
std::chrono::microseconds CharacterTime(std::int32_t baud,
                                        int bitsPerCharacter = kModbusBitsPerCharacter);

// The silence before every write: a module takes a frame as ended after 3.5 character times
// (11 bits each), and a fixed 1750 us above 19200 baud as Modbus RTU says. 9600 baud:
// 1146 * 7 / 2 = 4011 us.
std::chrono::microseconds InterFrameSilence(std::int32_t baud);

// What carries the frames to the module. A serial line (a device, or a pseudo-terminal standing in
// for one) is timed at its rate. A network line (tcp://, mbtcp://) reaches a gateway that keeps the
// module's line and its timing itself: the rate given for it times nothing of ours.
enum class Carrier { SerialLine, Network };

// The silence a client keeps before each write: InterFrameSilence on a serial line; none on a
// network line, where a Modbus TCP gateway frames by the connection and a transparent server keeps
// the silence on its own line.
std::chrono::microseconds SilenceBeforeWrite(Carrier carrier, std::int32_t baud);

// The time that `bytes` bytes take on the line at `baud`, 10 bits each (start, 8 data, stop), in
// microseconds; 0 for a rate of 0 or less.
std::int64_t WireTimeMicros(std::size_t bytes, std::int32_t baud);

// The least time from the start of writing a request of `requestBytes` bytes to the end of a reply
// of `replyBytes` bytes: both on the line back to back at 10 bits a byte (the shortest framing),
// in microseconds. 9600 baud, 8 + 21 bytes: 29 * 10 / 9600 s = 30208 us.
std::int64_t MinimumExchangeMicros(std::size_t requestBytes, std::size_t replyBytes,
                                   std::int32_t baud);

// Time a module gets to begin its answer, as Modbus masters commonly allow.
inline constexpr std::chrono::milliseconds kAnswerAllowance{500};

// The window's reply time-out (its queue, the trend, the report): request and reply on the line
// at 12 bits a character (8 data bits, parity, two stop bits: the longest framing, since the
// module may keep other settings than the port), kAnswerAllowance, and `noticeDelay`, the time
// the port object takes to notice that a reply has ended. 9600 baud, 8 + 7 bytes, noticed after
// the 100 ms quiet gap and a 50 ms poll: 15 * 1.25 ms = 18.75 -> 19, + 500 + 150 = 669 ms.
std::chrono::milliseconds QueueReplyTimeout(std::size_t requestBytes, std::size_t replyBytes,
                                            std::int32_t baud,
                                            std::chrono::milliseconds noticeDelay);

// The command line's wait for a reply, from the write: its time-out (--timeout) plus, on a serial
// line, the time request and reply take on it, so that a slow rate does not cut a reply short.
// 1200 baud, 8 + 21 bytes, 500 ms: 500 + 241.7 = 741.7 ms. On a network line the time-out alone:
// the gateway's line is not ours to reckon.
std::chrono::microseconds ReplyDeadline(Carrier carrier, std::chrono::microseconds timeout,
                                        std::size_t requestBytes, std::size_t replyBytes,
                                        std::int32_t baud);

// The scan's reply time-out for a probe of `probeBytes` bytes: 4.5 times its time on the line
// (10 bits a byte) in ms, a half to even, at least kMinScanReplyTimeoutMs. 300 baud, 8 bytes:
// 8 * 10 / 300 * 4500 = 1200 ms; 9600 baud: 37.5 -> 100 ms.
inline constexpr std::int32_t kMinScanReplyTimeoutMs = 100;
std::int32_t ScanReplyTimeoutMs(std::size_t probeBytes, std::int32_t baud);

// After a time-out or a failed check the line must be quiet for a whole reply time-out before the
// next write: a reply still on its way then comes as stray, not as the next request's.
template <typename Duration> constexpr Duration QuietOwedAfterFailure(Duration replyTimeout)
{
    return replyTimeout;
}

// What is known when a reply that passes every check for the request in flight is complete.
struct ReplyTiming {
    bool earlierMayAnswer = false;     // a request since the line last proved quiet got no reply
    bool lineHasWireTime = false;      // a serial device: not a pseudo-terminal, not a network line
    std::chrono::microseconds took{0}; // from the start of the write to the reply's last byte
    std::size_t requestBytes = 0;
    std::size_t replyBytes = 0;
    std::int32_t baud = 0;
};
// Whether such a reply is an older request's and must be dropped: only when an earlier request
// may still be answered, and only on a line whose bytes take time, can a reply complete sooner
// than request and reply could cross the wire be on its way from before. Otherwise it is the
// request's own: a peer on a pseudo-terminal or behind a gateway answers at once.
bool IsStaleReply(const ReplyTiming& reply);

// The reply time-out for a module seen answering `delay` after a request: the delay with a
// quarter more and 100 ms, in whole 100 ms, and never below `current`. 1.13 s seen:
// 1130 + 282.5 + 100 = 1512.5 -> 1600 ms.
std::chrono::milliseconds TimeoutCoveringLateness(std::chrono::microseconds delay,
                                                  std::chrono::milliseconds current);

// Whether the replies on a line are still in step with its requests. A request that got no reply
// of its own (a time-out, a failed check) may still be answered, later, inside another request's
// wait; so may bytes that come when no reply is due. From then on a reply that passes its checks
// is proved its request's own only once the line stays quiet after it for as long as the oldest
// unanswered request has been out: were it that request's reply, its own would come within that
// time. Time is given by the caller, on any steady clock.
class LineStep {
public:
    using Clock = std::chrono::steady_clock;

    // The request written at `writtenAt` got no reply of its own.
    void unanswered(Clock::time_point writtenAt);
    // Bytes came while no reply was due: the reply taken for the request written last, at
    // `lastWrite`, may have been an older one's, and its own may still come.
    void strayBytes(Clock::time_point lastWrite);
    // The line proved quiet (a quiet owed passed without a byte, a port newly opened and
    // settled) or a reply was proved its request's own: every earlier request is done with.
    void inStep();

    bool earlierMayAnswer() const { return m_since.has_value(); }
    // The write of the oldest request that may still be answered.
    std::optional<Clock::time_point> unansweredSince() const { return m_since; }

    // How long the line must stay quiet after a reply taken at `replyAt` to prove it the
    // request's own: the time since the oldest unanswered write; zero while in step.
    std::chrono::microseconds confirmingQuiet(Clock::time_point replyAt) const;
    // How late the module answered, for bytes that came at `at` while none were due: the time
    // since the oldest unanswered write (the longest it can be), or since `lastWrite` when none.
    std::chrono::microseconds lateness(Clock::time_point at, Clock::time_point lastWrite) const;

private:
    std::optional<Clock::time_point> m_since;
};

} // namespace vx16t
