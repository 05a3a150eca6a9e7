#pragma once
// The arithmetic of an offset calibration, with no Qt: a channel's samples at a known reference
// temperature, their mean and spread, and the offset that brings the mean onto the reference.
// Temperatures and offsets are tenths of a degree Celsius.

#include <cstdint>
#include <optional>
#include <vector>

namespace vx16t::profile {

// A channel whose samples spread wider than this (highest minus lowest) is too unsteady to
// calibrate: 0.5 °C.
inline constexpr int kSpreadLimitTenths = 5;
// After the new offset, the mean must lie this close to the reference: 0.1 °C.
inline constexpr int kAfterToleranceTenths = 1;

struct SampleSummary {
    int count = 0;
    double mean = 0;   // tenths
    int spread = 0;    // highest minus lowest, tenths
    bool open = false; // a sample had no reading (open thermocouple)
};
// The summary of one channel's samples (raw register values, kNoReading for none).
SampleSummary Summarize(const std::vector<std::int16_t>& samples);

enum class Verdict : std::uint8_t {
    Ok,
    Open,       // the channel is open
    NoSamples,  // nothing was read
    Unsteady,   // the spread is above kSpreadLimitTenths
    OutOfRange, // the new offset lies outside -12.8..12.7
};

struct OffsetProposal {
    Verdict verdict = Verdict::Ok;
    int newOffset = 0; // tenths; the current one + reference - mean, to the nearest tenth
};
// The offset that brings the channel's mean onto `reference`, given the offset it had while
// sampled, or why there is none to write.
OffsetProposal ProposeOffset(const SampleSummary& before, int currentOffset, int reference);

// Whether the mean after the new offset lies within kAfterToleranceTenths of the reference.
bool WithinTolerance(const SampleSummary& after, int reference);

} // namespace vx16t::profile
