#pragma once
// The other side of the simulated module's pty, in plain POSIX termios, so that these tests do
// not depend on the project's serial layer.

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

class PtyClient {
public:
    PtyClient() = default;
    PtyClient(const PtyClient&) = delete;
    PtyClient& operator=(const PtyClient&) = delete;
    ~PtyClient() { close(); }

    bool open(const QString& path, speed_t speed = B9600, bool twoStopBits = false)
    {
        close();
        m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        return m_fd >= 0 && setLine(speed, twoStopBits);
    }

    bool setLine(speed_t speed, bool twoStopBits = false)
    {
        termios tio{};
        if (tcgetattr(m_fd, &tio) != 0)
            return false;
        cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        if (twoStopBits)
            tio.c_cflag |= CSTOPB;
        else
            tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
        cfsetispeed(&tio, speed);
        cfsetospeed(&tio, speed);
        return tcsetattr(m_fd, TCSANOW, &tio) == 0;
    }

    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    int fd() const { return m_fd; }

    bool write(const QByteArray& bytes)
    {
        return ::write(m_fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    }

    // Waits up to timeout for a first byte, then collects until the line has been quiet for quiet.
    QByteArray readReply(std::chrono::milliseconds timeout = std::chrono::milliseconds{3000},
                         std::chrono::milliseconds quiet = std::chrono::milliseconds{60})
    {
        QByteArray bytes;
        QElapsedTimer clock;
        clock.start();
        while (true) {
            const auto wait = bytes.isEmpty() ? timeout.count() - clock.elapsed() : quiet.count();
            if (wait <= 0 || !waitReadable(static_cast<int>(wait)))
                return bytes;
            if (!readAvailable(bytes))
                return bytes;
        }
    }

    // Everything that arrives within the window.
    QByteArray readFor(std::chrono::milliseconds window)
    {
        QByteArray bytes;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < window.count()) {
            if (waitReadable(static_cast<int>(window.count() - clock.elapsed())) &&
                !readAvailable(bytes))
                break;
        }
        return bytes;
    }

    // Sends a request and gives the reply.
    QByteArray transact(const QByteArray& request,
                        std::chrono::milliseconds timeout = std::chrono::milliseconds{3000})
    {
        drain();
        if (!write(request))
            return {};
        return readReply(timeout);
    }

    void drain()
    {
        QByteArray ignored;
        while (waitReadable(0) && readAvailable(ignored)) {
        }
    }

    // poll's revents after waiting up to ms.
    short poll(int ms, short events = POLLIN)
    {
        pollfd p{m_fd, events, 0};
        return ::poll(&p, 1, ms) > 0 ? p.revents : 0;
    }

private:
    bool waitReadable(int ms) { return (poll(ms) & (POLLIN | POLLHUP | POLLERR)) != 0; }

    // False when the other side is gone.
    bool readAvailable(QByteArray& bytes)
    {
        char buffer[4096];
        const auto n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        bytes.append(buffer, static_cast<qsizetype>(n));
        return true;
    }

    int m_fd = -1;
};
