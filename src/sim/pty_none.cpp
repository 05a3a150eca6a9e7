// Systems without the Linux pty line ioctl: the simulated module builds but cannot start.
#include "Pty.h"

namespace vx16t::sim {

// Satisfies the Pty interface with stubs: open() always fails with a reason, so it never hands out
// an object, and the remaining functions just return empty or failure values.
struct Pty::Impl {};

std::unique_ptr<Pty> Pty::open(const PtyLine&, std::string& error)
{
    error = "pseudo-terminals are not available on this system";
    return nullptr;
}

Pty::Pty(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Pty::~Pty() = default;
std::string Pty::slavePath() const
{
    return {};
}
std::optional<PtyLine> Pty::line() const
{
    return std::nullopt;
}
Pty::WaitResult Pty::wait(std::chrono::microseconds)
{
    // Reports failure rather than a timeout, so a waiting loop has no cause to retry.
    return WaitResult::Failed;
}
void Pty::wake() {}
std::size_t Pty::read(std::span<std::uint8_t>)
{
    return 0;
}
std::size_t Pty::write(std::span<const std::uint8_t>)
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
