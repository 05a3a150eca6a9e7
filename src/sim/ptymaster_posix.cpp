// The simulated line's pty master on POSIX systems: posix_openpt, grantpt, unlockpt; the slave
// held open in raw mode.
#include "sim/PtyMaster.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace vx16t::sim {

// Sets up a pty pair plus a wake pipe, so that one thread can sleep in wait() until client bytes
// arrive or another thread calls wake(). open() fills this struct step by step and returns nullptr
// at the first failure; the destructor then closes just the descriptors obtained so far, since the
// others are still -1. The master is non-blocking, so read() and write() return at once and wait()
// is the place to sleep.
struct PtyMaster::Impl {
    int master = -1;
    // Held open for the module's whole life: without any slave open, the master reports a
    // hang-up on every poll; with it, clients may come and go.
    int slave = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    std::string slavePath;

    ~Impl()
    {
        for (int fd : {master, slave, wakeRead, wakeWrite})
            if (fd >= 0)
                ::close(fd);
    }
};

namespace {

// Reads errno, so it must be called directly after the failing call.
std::string lastError(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

std::unique_ptr<PtyMaster> PtyMaster::open(const PtyLine& initialLine, std::string& error)
{
    auto impl = std::make_unique<Impl>();
    impl->master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (impl->master < 0) {
        error = lastError("posix_openpt");
        return nullptr;
    }
    if (grantpt(impl->master) != 0 || unlockpt(impl->master) != 0) {
        error = lastError("grantpt/unlockpt");
        return nullptr;
    }
    char name[128] = {};
    if (ptsname_r(impl->master, name, sizeof name) != 0) {
        error = lastError("ptsname_r");
        return nullptr;
    }
    impl->slavePath = name;
    impl->slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (impl->slave < 0) {
        error = lastError(name);
        return nullptr;
    }
    termios tio{};
    if (tcgetattr(impl->slave, &tio) != 0) {
        error = lastError("tcgetattr");
        return nullptr;
    }
    // Raw mode turns off echo and newline translation. Otherwise binary frames would be altered,
    // and replies would be echoed back to the master as if a client had sent them.
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (tcsetattr(impl->slave, TCSANOW, &tio) != 0) {
        error = lastError("tcsetattr");
        return nullptr;
    }
    // Must follow tcsetattr(), which writes the whole settings and could undo the rate.
    // writePtyLine() reads them back and changes only rate and stop bits, so raw mode survives.
    if (!writePtyLine(impl->slave, initialLine)) {
        error = lastError("TCSETS2");
        return nullptr;
    }
    int pipeFds[2];
    // Both ends are non-blocking: the drain loop in wait() needs that to end, and wake() to return
    // at once on a full pipe.
    if (pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
        error = lastError("pipe2");
        return nullptr;
    }
    impl->wakeRead = pipeFds[0];
    impl->wakeWrite = pipeFds[1];
    return std::unique_ptr<PtyMaster>(new PtyMaster(std::move(impl)));
}

PtyMaster::PtyMaster(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

PtyMaster::~PtyMaster() = default;

std::string PtyMaster::slavePath() const
{
    return m_impl->slavePath;
}

std::optional<PtyLine> PtyMaster::line() const
{
    // On Linux the master reports the slave's settings, so a rate set by a client shows up here.
    return readPtyLine(m_impl->master);
}

PtyMaster::WaitResult PtyMaster::wait(std::chrono::microseconds timeout)
{
    pollfd fds[2] = {{m_impl->master, POLLIN, 0}, {m_impl->wakeRead, POLLIN, 0}};
    // ppoll rather than poll: replies are timed to the microsecond, not rounded up to 1 ms.
    const auto us = std::clamp<std::chrono::microseconds::rep>(timeout.count(), 0, 60'000'000);
    // 1500 µs becomes 0 s and 1,500,000 ns. A negative timeout was clamped to 0 and only polls;
    // one above 60 s ends early as TimedOut.
    const timespec wait{static_cast<time_t>(us / 1'000'000),
                        static_cast<long>(us % 1'000'000) * 1000};
    const int n = ::ppoll(fds, 2, &wait, nullptr);
    if (n < 0)
        return errno == EINTR ? WaitResult::TimedOut : WaitResult::Failed;
    // Checked before the master: if both are ready, Woken is returned and the client's bytes stay
    // queued for the next wait(). Draining merges several wake-ups into one.
    if (fds[1].revents & POLLIN) {
        char drain[64];
        while (::read(m_impl->wakeRead, drain, sizeof drain) > 0) {
        }
        return WaitResult::Woken;
    }
    // Tested before the hang-up flags so that pending bytes are still read.
    if (fds[0].revents & POLLIN)
        return WaitResult::Readable;
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
        return WaitResult::Failed;
    return WaitResult::TimedOut;
}

void PtyMaster::wake()
{
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing is lost by ignoring the result.
    [[maybe_unused]] const auto written = ::write(m_impl->wakeWrite, &byte, 1);
}

std::size_t PtyMaster::read(std::span<std::uint8_t> buffer)
{
    const auto n = ::read(m_impl->master, buffer.data(), buffer.size());
    // Zero covers no data, end of file and errors alike.
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::size_t PtyMaster::write(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return 0;
    // May take only part of the bytes; the caller has to keep the rest.
    const auto n = ::write(m_impl->master, bytes.data(), bytes.size());
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

} // namespace vx16t::sim
