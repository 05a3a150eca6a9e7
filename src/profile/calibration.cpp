/*
 * Reduces a channel's samples to count, mean and spread, and judges them: ProposeOffset works on
 * the summary taken before a new offset, WithinTolerance on the one taken after it.
 */
#include "profile/calibration.h"

#include "profile/profile.h"
#include "protocol/registers.h"

#include <algorithm>
#include <cmath>

namespace vx16t::profile {

SampleSummary Summarize(const std::vector<std::int16_t>& samples)
{
    SampleSummary s;
    if (samples.empty())
        return s;
    long long sum = 0;
    int low = samples.front();
    int high = samples.front();
    for (const std::int16_t sample : samples) {
        if (sample == kNoReading) {
            s.open = true;
            continue;
        }
        sum += sample;
        ++s.count;
        low = std::min<int>(low, sample);
        high = std::max<int>(high, sample);
    }
    if (s.count > 0) {
        s.mean = double(sum) / s.count;
        s.spread = high - low;
    }
    return s;
}

OffsetProposal ProposeOffset(const SampleSummary& before, int currentOffset, int reference)
{
    // Open comes first, so one missing reading refuses the channel even when the others are good.
    if (before.open)
        return {Verdict::Open, currentOffset};
    if (before.count == 0)
        return {Verdict::NoSamples, currentOffset};
    if (before.spread > kSpreadLimitTenths)
        return {Verdict::Unsteady, currentOffset};
    // To one decimal: the nearest tenth, a half away from zero.
    const int proposed = int(std::lround(double(currentOffset) + reference - before.mean));
    // Offset 5, reference 1000 and mean 1002.5 leave 2.5, which rounds to 3. A refusal here
    // carries the computed offset, the ones above the current one.
    if (!Allowed(Item::Offsets, proposed))
        return {Verdict::OutOfRange, proposed};
    return {Verdict::Ok, proposed};
}

bool WithinTolerance(const SampleSummary& after, int reference)
{
    return !after.open && after.count > 0 &&
           std::abs(after.mean - reference) <= kAfterToleranceTenths + 1e-9;
}

} // namespace vx16t::profile
