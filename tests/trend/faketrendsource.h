#pragma once
// A poll source for the trend window's tests: it records the window's requests and answers when
// the test says, or at once from a queue of results.

#include "trend/TrendSource.h"

#include <QList>

namespace vx16t::test {

class FakeTrendSource final : public TrendSource {
public:
    int requests = 0;
    int cancels = 0;
    bool pending = false;
    bool withdrawable = true;  // cancelPoll() withdraws the pending read
    bool answerAtOnce = false; // answer from within requestPoll() with next()
    std::int64_t clockMs = 1'700'000'000'000;
    std::int64_t stepMs = 1000;
    std::uint8_t asked = 0; // the station of the latest request

    void requestPoll(std::uint8_t station) override
    {
        ++requests;
        asked = station;
        pending = true;
        if (answerAtOnce)
            answer(next());
    }
    bool cancelPoll() override
    {
        ++cancels;
        if (!withdrawable)
            return false;
        pending = false;
        return true;
    }
    // Answers for the station asked last.
    void answer(PollResult result)
    {
        pending = false;
        result.station = asked;
        emit pollResult(result);
    }
    // A result stamped with the fake clock, which then moves on by stepMs.
    PollResult next(PollKind kind = PollKind::Ok, std::int16_t allTenths = 250)
    {
        PollResult r;
        r.timeMs = clockMs;
        clockMs += stepMs;
        r.kind = kind;
        if (kind == PollKind::Ok)
            r.tenths.fill(allTenths);
        if (kind == PollKind::Exception)
            r.exceptionCode = 0x02; // illegal data address
        return r;
    }
};

} // namespace vx16t::test
