/*
 * Drives one blocking socket through a request and its reply: connect first, then transact, which
 * sends and gathers what comes back. No message length is parsed, so a reply ends at silence or
 * when the peer closes. An empty result may mean a failed send, a timeout or a close; closed()
 * tells of the last only once a read has met it.
 */
#pragma once
// A plain POSIX TCP client on 127.0.0.1 for the simulated line's TCP servers, so that these
// tests need no network module.

#include <QByteArray>
#include <QElapsedTimer>
#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

class TcpClient {
public:
    TcpClient() = default;
    // A copy would close the same descriptor a second time.
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;
    ~TcpClient() { close(); }

    bool connect(std::uint16_t port)
    {
        close();
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Without Nagle's delay a small request leaves at once, even while earlier data is
        // unacknowledged.
        const int on = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }

    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // Back to -1, so that connect and the destructor may both call this again.
        m_fd = -1;
    }

    bool write(const QByteArray& bytes)
    {
        // With MSG_NOSIGNAL a peer that has gone gives false here, not a SIGPIPE that ends the
        // test program. A partial send is false too.
        return ::send(m_fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL) ==
               bytes.size();
    }

    // Waits up to timeout for a first byte, then collects until quiet for `quiet`; also stops
    // when the server closes (see closed()).
    QByteArray readReply(std::chrono::milliseconds timeout = std::chrono::milliseconds{3000},
                         std::chrono::milliseconds quiet = std::chrono::milliseconds{60})
    {
        QByteArray bytes;
        QElapsedTimer clock;
        clock.start();
        while (true) {
            // By default 3000 ms for the first bytes, then 60 ms afresh after each chunk: pieces
            // 40 ms apart come back as one reply.
            const auto wait = bytes.isEmpty() ? timeout.count() - clock.elapsed() : quiet.count();
            pollfd p{m_fd, POLLIN, 0};
            if (wait <= 0 || ::poll(&p, 1, static_cast<int>(wait)) <= 0)
                return bytes;
            char buffer[4096];
            const auto n = ::recv(m_fd, buffer, sizeof buffer, 0);
            // 0 is the peer's orderly close, a negative value an error; both count as closed, and
            // the bytes already gathered are still returned.
            if (n <= 0) {
                m_closed = true;
                return bytes;
            }
            bytes.append(buffer, static_cast<qsizetype>(n));
        }
    }

    QByteArray transact(const QByteArray& request,
                        std::chrono::milliseconds timeout = std::chrono::milliseconds{3000})
    {
        if (!write(request))
            return {};
        return readReply(timeout);
    }

    bool closed() const { return m_closed; }

private:
    int m_fd = -1;
    bool m_closed = false;
};
