// Systems without the Linux pty line ioctl: the simulated module builds but cannot start.
#include "sim/PtyMaster.h"

namespace vx16t::sim {

// Stands in for the real master with stubs: open() always reports an error and returns nullptr,
// and everything else answers with an empty, zero or failure value without touching a descriptor.
struct PtyMaster::Impl {};

std::unique_ptr<PtyMaster> PtyMaster::open(const PtyLine&, std::string& error)
{
    error = "pseudo-terminals are not available on this system";
    return nullptr;
}

PtyMaster::PtyMaster(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
PtyMaster::~PtyMaster() = default;
std::string PtyMaster::slavePath() const
{
    return {};
}
std::optional<PtyLine> PtyMaster::line() const
{
    return std::nullopt;
}
PtyMaster::WaitResult PtyMaster::wait(std::chrono::microseconds)
{
    // Failed rather than TimedOut, which a caller could take as a reason to wait again.
    return WaitResult::Failed;
}
void PtyMaster::wake() {}
std::size_t PtyMaster::read(std::span<std::uint8_t>)
{
    return 0;
}
std::size_t PtyMaster::write(std::span<const std::uint8_t>)
{
    return 0;
}
std::optional<PtyLine> readPtyLine(int)
{
    return std::nullopt;
}
bool writePtyLine(int, const PtyLine&)
{
    return false;
}

} // namespace vx16t::sim
