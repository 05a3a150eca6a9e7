#pragma once
// The master side of one pseudo-terminal, as the simulated line's thread uses it: opened with its
// slave in raw mode, waited on, read and written. Linux builds ptymaster_posix.cpp and
// ptyline_linux.cpp (the line-rate ioctl); other systems get ptymaster_none.cpp, whose open()
// always fails.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace vx16t::sim {

// What the other side has set on the line. The pty driver keeps the rate and the stop bits but
// no parity, so parity is not part of it.
struct PtyLine {
    std::int32_t rate = 0;
    bool twoStopBits = false;
};

class PtyMaster {
public:
    enum class WaitResult { Readable, Woken, TimedOut, Failed };

    // A new pseudo-terminal whose slave is in raw mode at the given line, or nullptr with the
    // reason in error.
    static std::unique_ptr<PtyMaster> open(const PtyLine& initialLine, std::string& error);
    ~PtyMaster();
    PtyMaster(const PtyMaster&) = delete;
    PtyMaster& operator=(const PtyMaster&) = delete;

    std::string slavePath() const;

    // The line as the other side last set it; std::nullopt when it cannot be read.
    std::optional<PtyLine> line() const;

    // Waits until bytes can be read, wake() is called, or the time-out passes.
    WaitResult wait(std::chrono::microseconds timeout);
    // Makes a wait() in another thread return Woken; safe from any thread.
    void wake();

    // Reads what is there without waiting; 0 when nothing is.
    std::size_t read(std::span<std::uint8_t> buffer);
    // Writes without waiting; the number of bytes the driver took (fewer when its buffer is full).
    std::size_t write(std::span<const std::uint8_t> bytes);

private:
    struct Impl;
    explicit PtyMaster(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// The termios2 ioctl (Linux): the line of the slave as seen through the master fd, and setting it.
std::optional<PtyLine> readPtyLine(int fd);
bool writePtyLine(int fd, const PtyLine& line);

} // namespace vx16t::sim
