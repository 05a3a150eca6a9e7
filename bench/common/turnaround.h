#pragma once
// The module's turnaround as a master sees it, measured on the line itself: a bare master (no
// framing rules, no silence, one poll per wait) writes the read of the eight temperatures and
// waits for its 21 bytes, many times; the median exchange less the request's and the reply's
// wire time is the turnaround, whatever the module, the pseudo-terminal and the machine add to
// the turnaround the module was told. Linux only, as the simulated module on a pty is.

#include "protocol/linetiming.h"

#include <QString>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace vx16t::bench {

// The read of CH1..CH8 of station 1: 8 bytes out, 5 + 2 * 8 = 21 back.
inline constexpr unsigned char kTemperaturesRequest[] = {0x01, 0x03, 0x00, 0x28,
                                                         0x00, 0x08, 0xC4, 0x04};
inline constexpr std::size_t kTemperaturesReplyBytes = 21;

inline double steadyMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The median turnaround in ms over `exchanges` exchanges at `baud` (8N1), each after the line's
// silence; negative when the device cannot be opened or the module does not answer.
inline double MeasuredTurnaroundMs(const QString& device, int baud, int exchanges = 200)
{
    const int fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    termios settings{};
    tcgetattr(fd, &settings);
    cfmakeraw(&settings);
    cfsetspeed(&settings, baud == 9600 ? B9600 : B115200);
    tcsetattr(fd, TCSANOW, &settings);
    tcflush(fd, TCIFLUSH);
    const auto silence = InterFrameSilence(baud);
    const double wireMs =
        double(WireTimeMicros(sizeof kTemperaturesRequest + kTemperaturesReplyBytes, baud)) / 1e3;
    std::vector<double> took;
    for (int i = 0; i < exchanges; ++i) {
        const timespec pause{0, long(silence.count()) * 1000};
        nanosleep(&pause, nullptr);
        const double start = steadyMs();
        if (::write(fd, kTemperaturesRequest, sizeof kTemperaturesRequest) !=
            ssize_t(sizeof kTemperaturesRequest))
            break;
        std::size_t got = 0;
        unsigned char reply[64];
        while (got < kTemperaturesReplyBytes) {
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, 1000) <= 0)
                break;
            const ssize_t n = ::read(fd, reply + got, sizeof reply - got);
            if (n > 0)
                got += std::size_t(n);
            else if (n < 0 && errno != EAGAIN)
                break;
        }
        if (got < kTemperaturesReplyBytes)
            break;
        took.push_back(steadyMs() - start);
    }
    ::close(fd);
    if (took.empty())
        return -1;
    std::sort(took.begin(), took.end());
    return took[took.size() / 2] - wireMs;
}

} // namespace vx16t::bench
