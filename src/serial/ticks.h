#pragma once
// The millisecond tick counter of the quiet-gap test: 32 bits, wrapping around.

#include <cstdint>

namespace vx16t {

class TickCounter {
public:
    virtual ~TickCounter() = default;
    virtual std::uint32_t now() = 0;
};

// Milliseconds of the monotonic clock, truncated to 32 bits.
class SteadyTickCounter final : public TickCounter {
public:
    std::uint32_t now() override;
};

} // namespace vx16t
