// Line rate and stop bits through the termios2 ioctls. Kept apart from <termios.h>, whose
// struct termios clashes with the kernel's in <asm/termbits.h>.
#include "sim/PtyMaster.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace vx16t::sim {

namespace {

// The rate of a classic Bxxx code, for a line set without BOTHER.
std::int32_t rateOfCode(unsigned code)
{
    switch (code) {
    case B50:
        return 50;
    case B75:
        return 75;
    case B110:
        return 110;
    case B134:
        return 134;
    case B150:
        return 150;
    case B200:
        return 200;
    case B300:
        return 300;
    case B600:
        return 600;
    case B1200:
        return 1200;
    case B1800:
        return 1800;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    case B230400:
        return 230400;
    case B460800:
        return 460800;
    case B921600:
        return 921600;
    default:
        return 0;
    }
}

} // namespace

std::optional<PtyLine> readPtyLine(int fd)
{
    termios2 tio{};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return std::nullopt;
    PtyLine line;
    const unsigned code = tio.c_cflag & CBAUD;
    line.rate = code == BOTHER ? static_cast<std::int32_t>(tio.c_ospeed) : rateOfCode(code);
    line.twoStopBits = (tio.c_cflag & CSTOPB) != 0;
    return line;
}

bool writePtyLine(int fd, const PtyLine& line)
{
    termios2 tio{};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return false;
    // Input and output rate both as plain numbers (BOTHER), so 43000 and 56000 work too.
    tio.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT) | CSTOPB);
    tio.c_cflag |= static_cast<tcflag_t>(BOTHER | (BOTHER << IBSHIFT));
    tio.c_ispeed = static_cast<speed_t>(line.rate);
    tio.c_ospeed = static_cast<speed_t>(line.rate);
    if (line.twoStopBits)
        tio.c_cflag |= CSTOPB;
    return ioctl(fd, TCSETS2, &tio) == 0;
}

} // namespace vx16t::sim
