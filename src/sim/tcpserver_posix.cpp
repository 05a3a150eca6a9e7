// The simulated line's TCP server on POSIX sockets: one listening socket on 127.0.0.1, its
// connections non-blocking, all waited on with ppoll in one thread.
#include "protocol/frame.h"
#include "protocol/modbus.h"
#include "sim/FrameSplitter.h"
#include "sim/ModbusTcp.h"
#include "sim/TcpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <list>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace vx16t::sim {

using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds kIdleWait = 1000ms;
// RTU over TCP: a frame left incomplete this long is garbage, as on the line; longer than the
// line's silence, since TCP segments of one frame may arrive apart.
constexpr std::chrono::milliseconds kRtuSilence = 50ms;
// Bytes of a request that no request could be: the client is out of step.
constexpr std::size_t kMaxPending = 4096;

std::string lastError(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

struct Pending {
    Clock::time_point due;
    Bytes bytes;
    std::function<void()> afterSent;
};

struct Connection {
    Connection(int socket, Clock::time_point now) : fd(socket), lastRequest(now)
    {
        splitter.setSilence(kRtuSilence);
    }
    ~Connection()
    {
        // An exchange cut short still settles: a restart it waited for happens now.
        for (auto& pending : out)
            if (pending.afterSent)
                pending.afterSent();
        ::close(fd);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int fd;
    bool closing = false;    // to be dropped now: an error, or a client out of step
    bool peerClosed = false; // the client sends no more; its answers still go out
    Bytes in;
    FrameSplitter splitter;
    std::deque<Pending> out;
    Clock::time_point lastDue{};
    // The last complete request (or the connection's start): idleness is counted from here, so
    // a client that trickles bytes without ever completing a request is as idle as a silent one.
    Clock::time_point lastRequest;
    bool served = false; // a complete request came
};

} // namespace

struct TcpServer::Impl {
    Framing framing = Framing::ModbusTcp;
    LineHandler handler;
    TcpLimits limits;
    int listenFd = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    std::uint16_t port = 0;
    std::atomic<bool> stopRequested{false};
    std::thread thread;
    std::list<Connection> connections; // owned by the thread

    ~Impl()
    {
        for (int fd : {listenFd, wakeRead, wakeWrite})
            if (fd >= 0)
                ::close(fd);
    }

    void run();
    void accept(Clock::time_point now);
    void closeIdle(Clock::time_point now);
    void receive(Connection& connection, Clock::time_point now);
    void handleMbap(Connection& connection, const MbapAdu& request, Clock::time_point now);
    void handleRtu(Connection& connection, const Bytes& frame, Clock::time_point now);
    void enqueue(Connection& connection, Pending pending);
    void writeDue(Connection& connection, Clock::time_point now);
    std::optional<Clock::time_point> nextDeadline() const;
};

std::unique_ptr<TcpServer> TcpServer::listen(Framing framing, std::uint16_t port,
                                             LineHandler handler, std::string& error,
                                             TcpLimits limits)
{
    auto impl = std::make_unique<Impl>();
    impl->framing = framing;
    impl->limits = limits;
    impl->limits.maxConnections = std::max<std::size_t>(limits.maxConnections, 1);
    impl->handler = std::move(handler);
    impl->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (impl->listenFd < 0) {
        error = lastError("socket");
        return nullptr;
    }
    const int on = 1;
    ::setsockopt(impl->listenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(impl->listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = lastError(("127.0.0.1:" + std::to_string(port)).c_str());
        return nullptr;
    }
    // A burst of connections waits in the queue rather than retrying its handshake a second later.
    if (::listen(impl->listenFd, SOMAXCONN) != 0) {
        error = lastError("listen");
        return nullptr;
    }
    socklen_t length = sizeof address;
    if (::getsockname(impl->listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        error = lastError("getsockname");
        return nullptr;
    }
    impl->port = ntohs(address.sin_port);
    int pipeFds[2];
    if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
        error = lastError("pipe2");
        return nullptr;
    }
    impl->wakeRead = pipeFds[0];
    impl->wakeWrite = pipeFds[1];
    auto* running = impl.get();
    impl->thread = std::thread([running] { running->run(); });
    return std::unique_ptr<TcpServer>(new TcpServer(std::move(impl)));
}

TcpServer::TcpServer(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

TcpServer::~TcpServer()
{
    m_impl->stopRequested = true;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(m_impl->wakeWrite, &byte, 1);
    if (m_impl->thread.joinable())
        m_impl->thread.join();
}

std::uint16_t TcpServer::port() const
{
    return m_impl->port;
}

std::optional<Clock::time_point> TcpServer::Impl::nextDeadline() const
{
    std::optional<Clock::time_point> deadline;
    auto consider = [&deadline](std::optional<Clock::time_point> t) {
        if (t && (!deadline || *t < *deadline))
            deadline = t;
    };
    for (const auto& connection : connections) {
        if (!connection.out.empty())
            consider(connection.out.front().due);
        consider(connection.splitter.silenceDeadline());
        consider(connection.lastRequest + limits.idleTimeout);
    }
    return deadline;
}

void TcpServer::Impl::accept(Clock::time_point now)
{
    while (true) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        if (connections.size() >= limits.maxConnections) {
            // The newcomer takes the place of the connection idle longest, and first of those
            // that never completed a request: a flood of connections that only hold their place
            // pushes out each other, not a client that works.
            const auto longestIdle = std::min_element(
                connections.begin(), connections.end(), [](const auto& a, const auto& b) {
                    return std::pair(a.served, a.lastRequest) < std::pair(b.served, b.lastRequest);
                });
            connections.erase(longestIdle);
        }
        const int on = 1;
        // Replies are small and timed: send each at once.
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        connections.emplace_back(fd, now);
    }
}

void TcpServer::Impl::closeIdle(Clock::time_point now)
{
    for (auto& connection : connections)
        if (connection.out.empty() && now - connection.lastRequest >= limits.idleTimeout)
            connection.closing = true;
}

void TcpServer::Impl::enqueue(Connection& connection, Pending pending)
{
    // Answers on one connection leave in order.
    pending.due = std::max(pending.due, connection.lastDue);
    connection.lastDue = pending.due;
    connection.out.push_back(std::move(pending));
}

void TcpServer::Impl::handleMbap(Connection& connection, const MbapAdu& request,
                                 Clock::time_point now)
{
    const auto station = StationOfUnit(request.unit);
    if (!station) {
        const auto code = static_cast<std::uint8_t>(ModbusException::GatewayPathUnavailable);
        enqueue(connection,
                {now,
                 MbapFrame(request.transaction, request.unit, ExceptionPdu(request.pdu[0], code)),
                 {}});
        return;
    }
    const Bytes frame = RtuFrameOf(*station, request.pdu);
    LineAnswer answer = handler(frame, now, connection.lastDue);
    if (answer.withheld) {
        enqueue(connection, {answer.settled, {}, std::move(answer.afterSent)});
        return;
    }
    Bytes reply;
    for (const auto& part : answer.parts)
        reply.insert(reply.end(), part.bytes.begin(), part.bytes.end());
    enqueue(connection,
            {answer.settled,
             MbapFrame(request.transaction, request.unit, GatewayReplyPdu(frame, reply)),
             std::move(answer.afterSent)});
}

void TcpServer::Impl::handleRtu(Connection& connection, const Bytes& frame, Clock::time_point now)
{
    // Noise cut into frames by silence is no request: only a frame with its CRC keeps a client.
    if (CheckCRC(frame, FrameCount(frame))) {
        connection.lastRequest = now;
        connection.served = true;
    }
    LineAnswer answer = handler(frame, now, connection.lastDue);
    if (answer.parts.empty()) {
        if (answer.afterSent)
            enqueue(connection, {answer.settled, {}, std::move(answer.afterSent)});
        return;
    }
    for (std::size_t i = 0; i < answer.parts.size(); ++i) {
        const bool last = i + 1 == answer.parts.size();
        enqueue(connection, {answer.parts[i].due, std::move(answer.parts[i].bytes),
                             last ? std::move(answer.afterSent) : std::function<void()>{}});
    }
}

void TcpServer::Impl::receive(Connection& connection, Clock::time_point now)
{
    std::uint8_t buffer[4096];
    Bytes bytes;
    while (true) {
        const auto n = ::recv(connection.fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            bytes.insert(bytes.end(), buffer, buffer + n);
            continue;
        }
        if (n == 0)
            connection.peerClosed = true;
        else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            connection.closing = true;
        break;
    }
    if (bytes.empty())
        return;
    if (framing == Framing::Rtu) {
        for (const auto& frame : connection.splitter.feed(bytes, now))
            handleRtu(connection, frame, now);
        return;
    }
    connection.in.insert(connection.in.end(), bytes.begin(), bytes.end());
    MbapAdu request;
    while (true) {
        const MbapCut cut = CutMbapAdu(connection.in, request);
        if (cut == MbapCut::Broken || connection.in.size() > kMaxPending) {
            connection.closing = true; // no way back into step: libmodbus does the same
            return;
        }
        if (cut == MbapCut::Incomplete)
            return;
        connection.lastRequest = now;
        connection.served = true;
        handleMbap(connection, request, now);
    }
}

void TcpServer::Impl::writeDue(Connection& connection, Clock::time_point now)
{
    while (!connection.out.empty() && connection.out.front().due <= now) {
        Pending pending = std::move(connection.out.front());
        connection.out.pop_front();
        if (!pending.bytes.empty()) {
            const auto n =
                ::send(connection.fd, pending.bytes.data(), pending.bytes.size(), MSG_NOSIGNAL);
            // Replies are far smaller than a socket buffer: one that does not fit belongs to a
            // client that reads nothing, and it is dropped.
            if (n != static_cast<ssize_t>(pending.bytes.size()))
                connection.closing = true;
        }
        if (pending.afterSent)
            pending.afterSent();
    }
}

void TcpServer::Impl::run()
{
    std::vector<pollfd> fds;
    std::vector<Connection*> polled;
    while (!stopRequested.load()) {
        std::chrono::microseconds timeout = kIdleWait;
        if (const auto deadline = nextDeadline()) {
            const auto left =
                std::chrono::ceil<std::chrono::microseconds>(*deadline - Clock::now());
            timeout = std::clamp<std::chrono::microseconds>(left, 0us, kIdleWait);
        }
        fds.assign({{wakeRead, POLLIN, 0}, {listenFd, POLLIN, 0}});
        polled.clear();
        for (auto& connection : connections) {
            if (connection.peerClosed)
                continue; // it would poll readable for ever
            fds.push_back({connection.fd, POLLIN, 0});
            polled.push_back(&connection);
        }
        const timespec wait{static_cast<time_t>(timeout.count() / 1'000'000),
                            static_cast<long>(timeout.count() % 1'000'000) * 1000};
        if (::ppoll(fds.data(), fds.size(), &wait, nullptr) < 0 && errno != EINTR)
            std::this_thread::sleep_for(5ms);
        if (stopRequested.load())
            break;
        if (fds[0].revents & POLLIN) {
            char drain[64];
            while (::read(wakeRead, drain, sizeof drain) > 0) {
            }
        }
        const auto now = Clock::now();
        for (std::size_t k = 0; k < polled.size(); ++k)
            if (fds[2 + k].revents & (POLLIN | POLLHUP | POLLERR))
                receive(*polled[k], now);
        for (auto& connection : connections) {
            if (framing == Framing::Rtu)
                for (const auto& frame : connection.splitter.flushIfSilent(now))
                    handleRtu(connection, frame, now);
            writeDue(connection, now);
        }
        closeIdle(now);
        if (fds[1].revents & POLLIN)
            accept(now);
        connections.remove_if([](const Connection& connection) {
            return connection.closing || (connection.peerClosed && connection.out.empty());
        });
    }
    connections.clear();
}

} // namespace vx16t::sim
