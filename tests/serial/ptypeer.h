#pragma once
// The far end of a pseudo-terminal, for tests: the master side, opened with posix_openpt. The
// port under test opens the slave (slavePath()) as if it were a serial device.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QTest>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace vx16t::test {

class PtyPeer {
public:
    PtyPeer()
    {
        m_fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0 || ::grantpt(m_fd) != 0 || ::unlockpt(m_fd) != 0) {
            close();
            return;
        }
        char name[128] = {};
        if (::ptsname_r(m_fd, name, sizeof name) != 0) {
            close();
            return;
        }
        m_slavePath = QString::fromLocal8Bit(name);
    }
    ~PtyPeer() { close(); }
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    bool isValid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    QString slavePath() const { return m_slavePath; }

    bool write(const QByteArray& bytes) const
    {
        return ::write(m_fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
    }

    // Collects what the port under test sent until `count` bytes came or the time is up. Lets
    // the event loop run meanwhile, so the port's own timers keep working.
    QByteArray read(qsizetype count, int timeoutMs = 5000) const
    {
        QByteArray got;
        QDeadlineTimer deadline(timeoutMs);
        while (got.size() < count && !deadline.hasExpired()) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0 && (p.revents & POLLIN)) {
                char buffer[4096];
                const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
                if (n > 0)
                    got.append(buffer, qsizetype(n));
            }
            QCoreApplication::processEvents();
        }
        return got;
    }

    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    QString m_slavePath;
};

} // namespace vx16t::test
