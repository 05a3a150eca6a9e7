#include "serial/ticks.h"

#include <chrono>

namespace vx16t {

std::uint32_t SteadyTickCounter::now()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count()); // wraps after 2^32 ms, like the system's count
}

} // namespace vx16t
