#pragma once
// The simulated line served over TCP on 127.0.0.1, on a thread of its own: Modbus TCP as a
// gateway in front of the line (ModbusTcp.h), or raw RTU frames with their CRC as a transparent
// serial device server passes them. The server knows nothing of modules: each request goes to a
// handler as an RTU frame, and the handler's answer is written back when due. Linux builds
// tcpserver_posix.cpp; other systems get tcpserver_none.cpp, whose listen() always fails.

#include "sim/ModuleState.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vx16t::sim {

// Bytes the line gives back, due at a time.
struct TimedBytes {
    Clock::time_point due;
    Bytes bytes;
};

// What the line does with one request.
struct LineAnswer {
    std::vector<TimedBytes> parts;   // the reply on the line, in parts; empty: nobody answered
    bool withheld = false;           // a reply was kept off the line on purpose (silent)
    Clock::time_point settled;       // when the exchange is over, also when nothing is written
    std::function<void()> afterSent; // run once the exchange is over (a restart), or empty
};

// The answer to an RTU request frame (station, PDU, CRC) that arrived at `now`; nothing of it
// due before `notBefore`, when the connection's previous answer is out. Called on the server's
// thread.
using LineHandler = std::function<LineAnswer(const Bytes& frame, Clock::time_point now,
                                             Clock::time_point notBefore)>;

// How many clients the TCP server serves at once and how long one may stay without a complete
// request. A client that connects when every place is taken displaces the one idle longest, so
// that idle, half-open or trickling connections cannot keep a working client out.
struct TcpLimits {
    std::size_t maxConnections = 16;
    std::chrono::milliseconds idleTimeout{30'000};
};

class TcpServer {
public:
    enum class Framing {
        ModbusTcp, // MBAP header and PDU, answered as a gateway
        Rtu,       // RTU frames with CRC, cut by length and silence, answered byte for byte
    };

    // Listens on 127.0.0.1 at `port` (0: a free port the system picks) and starts serving; nullptr
    // with the reason in error when the socket cannot be made or bound.
    static std::unique_ptr<TcpServer> listen(Framing framing, std::uint16_t port,
                                             LineHandler handler, std::string& error,
                                             TcpLimits limits = {});
    // Closes every connection and ends the thread; exchanges still under way are settled first.
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    std::uint16_t port() const;

private:
    struct Impl;
    explicit TcpServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace vx16t::sim
