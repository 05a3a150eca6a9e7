#include "serial/portprobe.h"
#include "serial/ttydevice.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace vx16t {

namespace {

struct SpeedEntry {
    speed_t code;
    qint32 rate;
};
constexpr SpeedEntry kSpeeds[] = {
    {B50, 50},       {B75, 75},         {B110, 110},       {B134, 134},       {B150, 150},
    {B200, 200},     {B300, 300},       {B600, 600},       {B1200, 1200},     {B1800, 1800},
    {B2400, 2400},   {B4800, 4800},     {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
    {B57600, 57600}, {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
};

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Whether no process but this one, through `fd`, has the terminal open (the far end of a
// pseudo-terminal aside); false when the system cannot tell.
bool noOtherHolder(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 &&
           !DescriptorHolder(info.st_rdev, QStringLiteral("/proc"), fd, Holders::NotTheFarEnd)
                .has_value();
}

} // namespace

QString deviceLocation(const QString& device)
{
    const bool path = device.startsWith(QLatin1Char('/')) ||
                      device.startsWith(QLatin1String("./")) ||
                      device.startsWith(QLatin1String("../"));
    return path ? device : QLatin1String("/dev/") + device;
}

bool isPseudoTerminal(const QString& device)
{
    const QString target = QFileInfo(device).canonicalFilePath(); // follows links
    if (target.isEmpty())
        return false;
    if (target.startsWith(QLatin1String("/dev/pts/")))
        return true;
    struct stat info {};
    if (::stat(QFile::encodeName(target).constData(), &info) != 0 || !S_ISCHR(info.st_mode))
        return false;
    const unsigned deviceMajor = ::major(info.st_rdev);
    return deviceMajor >= kFirstPtySlaveMajor && deviceMajor <= kLastPtySlaveMajor;
}

DeviceLock::Result DeviceLock::acquire(const QString& device, QString* reason)
{
    release();
    const QByteArray path = QFile::encodeName(device);
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (reason)
            *reason = systemReason(error);
        if (error == EBUSY) // kept exclusive by its holder, and we are not root
            return Result::Busy;
        if (error == ENOENT || error == ENXIO || error == ENODEV)
            return Result::Missing;
        return Result::Refused;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (reason)
            *reason = systemReason(error);
        return error == EWOULDBLOCK ? Result::Busy : Result::Refused;
    }
#ifdef TIOCGEXCL
    // Root passes TIOCEXCL on open; a live holder's wish is respected all the same. The flag
    // outlives the descriptor that set it, though: a pseudo-terminal whose far end stays open
    // keeps it after a program that was killed before it could close the port. With no process
    // holding the device (the far end, which may keep a slave open, aside) it is nobody's wish,
    // and it is cleared.
    int exclusive = 0;
    if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0) {
        if (!noOtherHolder(fd)) {
            ::close(fd);
            return Result::Busy;
        }
        ::ioctl(fd, TIOCNXCL);
    }
#endif
    m_fd = fd;
    m_device = device;
    return Result::Held;
}

void DeviceLock::release()
{
    if (m_fd >= 0)
        ::close(m_fd); // the lock goes with the descriptor
    m_fd = -1;
    m_device.clear();
}

bool DeviceLock::stillThere() const
{
    if (m_fd < 0)
        return false;
    // A hung-up terminal (unplugged adapter, pty whose master closed) reports POLLHUP to every
    // descriptor of it.
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
        return false;
    struct stat held {};
    struct stat named {};
    if (::fstat(m_fd, &held) != 0 || ::stat(QFile::encodeName(m_device).constData(), &named) != 0)
        return false;
    return held.st_rdev == named.st_rdev;
}

bool DeviceLock::openedByNoOtherProcess() const
{
    return m_fd >= 0 && noOtherHolder(m_fd);
}

std::optional<DeviceLock::DriverSettings> DeviceLock::driverSettings() const
{
    termios t{};
    if (m_fd < 0 || ::tcgetattr(m_fd, &t) != 0)
        return std::nullopt;
    DriverSettings s;
    const speed_t speed = ::cfgetospeed(&t);
    for (const SpeedEntry& entry : kSpeeds) {
        if (entry.code == speed)
            s.rate = entry.rate; // 0 for a rate outside the table: not checked
    }
    switch (t.c_cflag & CSIZE) {
    case CS5:
        s.dataBits = 5;
        break;
    case CS6:
        s.dataBits = 6;
        break;
    case CS7:
        s.dataBits = 7;
        break;
    default:
        s.dataBits = 8;
        break;
    }
    s.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
    if (!(t.c_cflag & PARENB))
        s.parity = 'N';
#ifdef CMSPAR
    else if (t.c_cflag & CMSPAR)
        s.parity = (t.c_cflag & PARODD) ? 'M' : 'S';
#endif
    else
        s.parity = (t.c_cflag & PARODD) ? 'O' : 'E';
    return s;
}

} // namespace vx16t
