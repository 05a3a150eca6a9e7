/*
 * Works out how long to keep silent, how long to wait, and when a reply came too soon to belong to
 * the current request. Character times are rounded up, so silences and the queue's time-out err on
 * the long side; wire times are rounded down. LineStep holds the only state, the write time of the
 * oldest unanswered request: unanswered and strayBytes set it, inStep clears it, and
 * confirmingQuiet and lateness measure from it.
 */
#include "protocol/linetiming.h"

#include <algorithm>
#include <cmath>

namespace vx16t {

namespace {

using namespace std::chrono;

// Whole milliseconds at least as long as `us`.
std::int64_t ceilMs(std::int64_t us)
{
    return (us + 999) / 1000;
}

} // namespace

microseconds CharacterTime(std::int32_t baud, int bitsPerCharacter)
{
    if (baud <= 0)
        return microseconds{0};
    const std::int64_t micros = std::int64_t{bitsPerCharacter} * 1'000'000;
    return microseconds{(micros + baud - 1) / baud};
}

microseconds InterFrameSilence(std::int32_t baud)
{
    constexpr std::int32_t kFixedAbove = 19200;
    constexpr microseconds kFixedSilence{1750};
    if (baud > kFixedAbove)
        return kFixedSilence;
    // Multiplying before halving keeps the half character; 7 / 2 by itself would be 3 in integers.
    return CharacterTime(baud) * 7 / 2;
}

microseconds SilenceBeforeWrite(Carrier carrier, std::int32_t baud)
{
    return carrier == Carrier::Network ? microseconds{0} : InterFrameSilence(baud);
}

std::int64_t WireTimeMicros(std::size_t bytes, std::int32_t baud)
{
    if (baud <= 0)
        return 0;
    return static_cast<std::int64_t>(bytes) * kPlainBitsPerCharacter * 1'000'000 / baud;
}

std::int64_t MinimumExchangeMicros(std::size_t requestBytes, std::size_t replyBytes,
                                   std::int32_t baud)
{
    return WireTimeMicros(requestBytes + replyBytes, baud);
}

milliseconds QueueReplyTimeout(std::size_t requestBytes, std::size_t replyBytes, std::int32_t baud,
                               milliseconds noticeDelay)
{
    const auto character = CharacterTime(baud, BitsPerCharacter(true, true));
    const auto characters = static_cast<std::int64_t>(requestBytes + replyBytes);
    return milliseconds{ceilMs(characters * character.count())} + kAnswerAllowance + noticeDelay;
}

microseconds ReplyDeadline(Carrier carrier, microseconds timeout, std::size_t requestBytes,
                           std::size_t replyBytes, std::int32_t baud)
{
    if (carrier == Carrier::Network)
        return timeout;
    // Each part is rounded down separately: at 1200 baud, 8 and 21 bytes give 66666 + 175000 us on
    // top of the time-out.
    return timeout + microseconds{WireTimeMicros(requestBytes, baud)} +
           microseconds{WireTimeMicros(replyBytes, baud)};
}

std::int32_t ScanReplyTimeoutMs(std::size_t probeBytes, std::int32_t baud)
{
    if (baud <= 0)
        return kMinScanReplyTimeoutMs;
    // bytes * 10 bits / rate seconds, times 4.5, in ms; nearbyint rounds a half to even.
    const double ms = static_cast<double>(probeBytes) * kPlainBitsPerCharacter * 4500.0 / baud;
    const auto rounded = static_cast<std::int32_t>(std::nearbyint(ms));
    return rounded < kMinScanReplyTimeoutMs ? kMinScanReplyTimeoutMs : rounded;
}

bool IsStaleReply(const ReplyTiming& reply)
{
    if (!reply.earlierMayAnswer || !reply.lineHasWireTime)
        return false;
    // A reply that takes exactly the minimum is kept. At 9600 baud with 8 + 21 bytes, 30207 us is
    // stale and 30208 us is not.
    return reply.took.count() <
           MinimumExchangeMicros(reply.requestBytes, reply.replyBytes, reply.baud);
}

milliseconds TimeoutCoveringLateness(microseconds delay, milliseconds current)
{
    constexpr std::int64_t kStepMs = 100;
    const std::int64_t wantedUs = delay.count() + delay.count() / 4 + kStepMs * 1000;
    // Rounds up twice, to whole milliseconds and then to whole steps. For 1.13 s seen, 1512500 us
    // becomes 1513 ms, and (1513 + 99) / 100 gives 16 steps, 1600 ms.
    const std::int64_t steps = (ceilMs(wantedUs) + kStepMs - 1) / kStepMs;
    return std::max(current, milliseconds{steps * kStepMs});
}

void LineStep::unanswered(Clock::time_point writtenAt)
{
    // Only an earlier write replaces the stored one, so further failures never shorten the quiet
    // that confirmingQuiet asks for, in whatever order they are reported.
    if (!m_since || writtenAt < *m_since)
        m_since = writtenAt;
}

void LineStep::strayBytes(Clock::time_point lastWrite)
{
    unanswered(lastWrite);
}

void LineStep::inStep()
{
    m_since.reset();
}

microseconds LineStep::confirmingQuiet(Clock::time_point replyAt) const
{
    // A reply stamped at or before the stored write would give a zero or negative wait, so it
    // counts as needing none.
    if (!m_since || replyAt <= *m_since)
        return microseconds{0};
    return duration_cast<microseconds>(replyAt - *m_since);
}

microseconds LineStep::lateness(Clock::time_point at, Clock::time_point lastWrite) const
{
    const Clock::time_point from = m_since && *m_since < lastWrite ? *m_since : lastWrite;
    return at > from ? duration_cast<microseconds>(at - from) : microseconds{0};
}

} // namespace vx16t
