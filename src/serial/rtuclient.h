#pragma once
// The expected-length client of a line, for the command-line tool and the bus search: one request,
// then its reply, as fast as the line allows.
// A reply is complete when it has the length that its request calls for (or an exception reply's
// five bytes). A request goes out only on a quiet line (the silence before a write, and after a
// failed exchange the whole reply time-out), on input cleared at every level. A reply that passes
// its checks is the request's own, unless an earlier request may still be answered and the line has
// wire time: then one complete sooner than the line could carry request and reply is an older
// request's and is dropped (IsStaleReply).

#include "protocol/frame.h"
#include "protocol/linetiming.h"
#include "serial/line.h"

#include <QSerialPort>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vx16t {

struct LineSettings {
    qint32 baud = 9600;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    QSerialPort::Parity parity = QSerialPort::NoParity;
};

// "9600 8N1", as a technician reads line settings.
QString LineSettingsText(const LineSettings& line);

struct Exchange {
    // Doubtful: a complete reply that passed its checks, but bytes came after it while an earlier
    // request might still have been answered: it may be that request's, and is not taken.
    enum class Outcome { Complete, TimedOut, WriteFailed, PortLost, Doubtful };
    Outcome outcome = Outcome::TimedOut;
    Bytes reply;                          // what came back; shorter than needed unless Complete
    std::chrono::microseconds elapsed{0}; // from the write to the end of the reply or the time-out
    // Complete replies dropped as sooner than this request could get one (an older request's).
    int earlyReplies = 0;
    // Set when this exchange proved the module late (setGuardLateReplies): how late it was seen
    // answering, and the reply time-out used from now on.
    std::optional<std::chrono::microseconds> lateBy;
    std::chrono::milliseconds raisedTimeout{0};
    // A Modbus TCP line: what was wrong with a reply that is no frame or of the wrong length,
    // which ends the exchange (TimedOut) at once; and the replies to other transactions dropped.
    QString lineFault;
    int droppedReplies = 0;
};

// What the frame log is told of: a request written, a reply read, or bytes that came when no
// reply was due (or a stale reply) and were dropped undecoded.
enum class LineEvent { Sent, Received, Stray };

class RtuClient {
public:
    using FrameLog = std::function<void(LineEvent event, const Bytes& bytes)>;

    RtuClient() = default;
    RtuClient(const RtuClient&) = delete;
    RtuClient& operator=(const RtuClient&) = delete;

    // Opens the device at the line settings, 8 data bits, no flow control, DTR and RTS on, as the
    // window opens its ports (line.h); tcp://HOST:PORT connects to a gateway instead. False with
    // the reason in errorText, in plain words for a device that another program holds.
    bool open(const QString& device, const LineSettings& line, QString* errorText);
    // Why the last open failed (None after one that succeeded).
    LineError openError() const { return m_openError; }
    // Changes the rate of the open port; false when the port cannot take it.
    bool setBaudRate(qint32 baud);
    void close();
    bool isOpen() const { return m_port != nullptr; }
    // Why the open port's driver did not set DTR or RTS (the module needs neither, so the port is
    // used all the same); empty when it did.
    QString modemLinesRefused() const { return m_port ? m_port->modemLinesRefused() : QString(); }
    // A network line (tcp://HOST:PORT): the gateway keeps its own line settings, ours do not
    // reach the module's line.
    bool isNetwork() const { return m_port && m_port->isNetwork(); }
    const LineSettings& line() const { return m_line; }
    // The open line has wire time, whatever its device (Line::setWireTime).
    void setWireTime(bool on)
    {
        if (m_port)
            m_port->setWireTime(on);
    }

    void setFrameLog(FrameLog log) { m_log = std::move(log); }

    // Waits, once the port is open, for the line to be quiet for the silence before a write, and
    // drops what came before; gives up after `limit` on a line that never falls quiet. False
    // then, or when the port is lost.
    bool settleAfterOpen(std::chrono::milliseconds limit);

    // Waits for the line to be quiet for the silence before a write (SilenceBeforeWrite: none on a
    // network line), and for the reply time-out after a failed exchange, so that a reply still on
    // its way is dropped and not taken for the next request's. Then writes the request on cleared
    // input and collects its reply until it is complete or the time-out has passed. The time-out
    // starts once the request is written and, on a serial line, is extended by the time request and
    // reply take on it, so slow rates do not cut a reply short (ReplyDeadline). Bytes while
    // waiting, and a complete reply that IsStaleReply finds an older request's, are logged as stray
    // and never decoded.
    Exchange transact(const Bytes& request, std::chrono::microseconds timeout);

    // Reads what else comes after a complete reply (a second answer to the same request) until
    // the line has been quiet for `quiet` since its last byte, giving up after `limit`; those
    // bytes, logged as received. Empty on a quiet line or a closed port. `quietCame`, when given,
    // tells whether the quiet came (false: bytes kept coming until the limit), whatever time the
    // machine took to look.
    Bytes collectUntilQuiet(std::chrono::microseconds quiet, std::chrono::microseconds limit,
                            bool* quietCame = nullptr);

    // The reply of the last exchange failed its check: the next request (or settle()) first
    // waits for the line to be quiet for `quiet`, and the request may still be answered later.
    // A time-out owes its whole time-out without being told; a call here replaces what is owed.
    void oweQuiet(std::chrono::microseconds quiet);
    // Whether an earlier request may still be answered (LineStep).
    bool inStep() const { return !m_step.earlierMayAnswer(); }

    // For a client that takes every reply as a value (not the searches, which ask many stations
    // that are not there): a reply taken while an earlier request may still be answered counts
    // only once the line stays quiet after it for as long as the oldest such request has been out
    // (LineStep::confirmingQuiet), else it is Doubtful. Bytes then, or bytes during the quiet
    // after a failure, prove the module late: from then every transact waits at least
    // TimeoutCoveringLateness for a reply. Off at first.
    void setGuardLateReplies(bool on) { m_guardLate = on; }
    // The reply time-out that covers the lateness seen so far; zero while none was seen.
    std::chrono::milliseconds lateTimeout() const { return m_lateTimeout; }
    // Waits now for the quiet that the line still owes, before the port is closed, so that a
    // late reply reaches no later client of the line. True when none was owed or it came.
    bool settle();

private:
    // Reads what comes into `bytes` until nothing has come for `quiet`; gives up after `limit`.
    // True when the quiet came.
    bool gatherUntilQuiet(std::chrono::microseconds quiet, std::chrono::microseconds limit,
                          Bytes& bytes);
    // The same, dropping what came as stray.
    bool waitForQuiet(std::chrono::microseconds quiet, std::chrono::microseconds limit);
    void noteActivity();
    Carrier carrier() const
    {
        return m_port && m_port->isNetwork() ? Carrier::Network : Carrier::SerialLine;
    }
    // Bytes that came at `at` prove the module late by `late`: the time-out grows to cover it.
    void provedLate(std::chrono::microseconds late, std::chrono::microseconds timeout,
                    Exchange& exchange);

    // A quiet owed at a rate: when the rate has changed since, the late bytes it waits for would
    // arrive as noise at the new rate, and only the inter-frame silence is waited.
    struct OwedQuiet {
        std::chrono::microseconds quiet{0};
        qint32 baud = 0;
    };

    std::unique_ptr<Line> m_port;
    LineSettings m_line;
    LineError m_openError = LineError::None;
    FrameLog m_log;
    std::optional<OwedQuiet> m_owedQuiet;
    LineStep m_step;
    bool m_guardLate = false;
    std::chrono::milliseconds m_lateTimeout{0};
    std::chrono::steady_clock::time_point m_lastWriteAt; // the start of the last request's write
    std::optional<std::chrono::steady_clock::time_point> m_lastActivity; // the last byte in or out
};

} // namespace vx16t
