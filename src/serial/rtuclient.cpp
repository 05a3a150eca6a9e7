#include "serial/rtuclient.h"

#include "linelog/linelog.h"
#include "protocol/modbus.h"
#include "protocol/rtu.h"
#include "serial/portlist.h"
#include "serial/portprobe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>

namespace vx16t {

namespace {

using namespace std::chrono;

// How many reply time-outs late a module may be and still have its replies told from the next
// request's by the quiet after them.
constexpr int kLatestConfirmed = 4;

// The frame log's entry for how an exchange ended.
void logEnd(const Exchange& exchange)
{
    if (!lcLine().isDebugEnabled())
        return;
    const QString took = LineLogSpan(exchange.elapsed);
    switch (exchange.outcome) {
    case Exchange::Outcome::Complete:
        VX16T_LINE_LOG << "reply" << took << LineLogFrame(exchange.reply);
        break;
    case Exchange::Outcome::TimedOut:
        if (!exchange.lineFault.isEmpty())
            VX16T_LINE_LOG << "reply fault" << took << exchange.lineFault;
        else if (exchange.reply.empty())
            VX16T_LINE_LOG << "time-out" << took << "no reply";
        else
            VX16T_LINE_LOG << "time-out" << took << "reply incomplete"
                           << LineLogFrame(exchange.reply);
        break;
    case Exchange::Outcome::PortLost:
        VX16T_LINE_LOG << "port lost" << took << LineLogFrame(exchange.reply);
        break;
    case Exchange::Outcome::WriteFailed:
    case Exchange::Outcome::Doubtful:
        break; // said where they happen
    }
}

} // namespace

QString LineSettingsText(const LineSettings& line)
{
    const char parity = line.parity == QSerialPort::OddParity    ? 'O'
                        : line.parity == QSerialPort::EvenParity ? 'E'
                                                                 : 'N';
    const QLatin1String stop = line.stopBits == QSerialPort::TwoStop          ? QLatin1String("2")
                               : line.stopBits == QSerialPort::OneAndHalfStop ? QLatin1String("1.5")
                                                                              : QLatin1String("1");
    return QStringLiteral("%1 8%2%3").arg(line.baud).arg(QLatin1Char(parity)).arg(stop);
}

bool RtuClient::open(const QString& device, const LineSettings& line, QString* errorText)
{
    close();
    m_line = line;
    Line::Opened opened = Line::open(device);
    m_openError = opened.error;
    switch (opened.error) {
    case LineError::None:
        break;
    case LineError::Busy:
        *errorText = QCoreApplication::translate("cli", "串口被其他程序占用");
        return false;
    case LineError::NoDevice:
        *errorText = opened.reason.isEmpty() ? QCoreApplication::translate("cli", "设备不存在")
                                             : opened.reason;
        return false;
    case LineError::Unreachable:
        *errorText =
            QCoreApplication::translate("cli", "无法连接网关 %1: %2").arg(device, opened.reason);
        return false;
    case LineError::Refused: {
        // Refused for lack of permission: say which group may open it and how to join it.
        const PortListSources system;
        const PortStatus status = ProbePort(device, system.lockDirs, system.procDir);
        if (status.state == PortState::NoPermission) {
            PortEntry entry;
            entry.device = device;
            entry.state = status.state;
            entry.group = status.group;
            entry.groupMayOpen = status.groupMayOpen;
            *errorText = NoPermissionMessage({entry}, MessageStyle::CommandLine);
            return false;
        }
        *errorText = opened.reason;
        return false;
    }
    default:
        *errorText = opened.reason;
        return false;
    }
    LineConfig config;
    config.rate = line.baud;
    config.parity = line.parity;
    config.stopBits = line.stopBits;
    if (!opened.line->configure(config)) {
        *errorText = QCoreApplication::translate("cli", "串口不接受线路设置: %1")
                         .arg(opened.line->errorString());
        return false;
    }
    m_port = std::move(opened.line);
    return true;
}

bool RtuClient::setBaudRate(qint32 baud)
{
    if (!m_port || !m_port->setRate(baud))
        return false;
    m_line.baud = baud;
    return true;
}

void RtuClient::close()
{
    m_port.reset();
}

void RtuClient::noteActivity()
{
    m_lastActivity = steady_clock::now();
}

bool RtuClient::gatherUntilQuiet(microseconds quiet, microseconds limit, Bytes& bytes)
{
    if (!m_port)
        return false;
    const auto start = steady_clock::now();
    if (!m_lastActivity)
        m_lastActivity = start;
    bool quietReached = false;
    for (;;) {
        if (m_port->bytesAvailable() > 0) {
            const QByteArray chunk = m_port->read(m_port->bytesAvailable());
            bytes.insert(bytes.end(), chunk.begin(), chunk.end());
            noteActivity();
        }
        if (m_port->hasReplyFault()) {
            // A malformed reply to a request already given up: activity on the line, no reply.
            m_port->takeReplyFault();
            noteActivity();
        }
        const auto now = steady_clock::now();
        const auto silent = now - *m_lastActivity;
        if (silent >= quiet) {
            quietReached = true;
            break;
        }
        if (now - start >= limit)
            break;
        const auto wait = std::min<nanoseconds>(quiet - silent, limit - (now - start));
        // Rounded up to the microsecond, so the quiet is never cut short.
        const auto waitUs = std::chrono::ceil<microseconds>(wait);
        if (!m_port->waitForInput(std::max(microseconds{1}, waitUs)) && m_port->isLost())
            break; // the port is gone; the write that follows says so
    }
    return quietReached;
}

bool RtuClient::waitForQuiet(microseconds quiet, microseconds limit)
{
    Bytes stray;
    const bool quietReached = gatherUntilQuiet(quiet, limit, stray);
    if (m_log && !stray.empty())
        m_log(LineEvent::Stray, stray);
    if (!stray.empty())
        VX16T_LINE_LOG << "stray" << LineLogFrame(stray);
    if (quiet.count() > 0)
        VX16T_LINE_LOG << (quietReached ? "silence" : "no silence") << LineLogSpan(quiet)
                       << "on the line";
    return quietReached;
}

Bytes RtuClient::collectUntilQuiet(microseconds quiet, microseconds limit, bool* quietCame)
{
    Bytes more;
    const bool came = gatherUntilQuiet(quiet, limit, more);
    if (quietCame)
        *quietCame = came;
    if (m_log && !more.empty())
        m_log(LineEvent::Received, more);
    if (more.empty())
        VX16T_LINE_LOG << "silence" << LineLogSpan(quiet) << "nothing more";
    else
        VX16T_LINE_LOG << "more" << LineLogFrame(more);
    return more;
}

bool RtuClient::settleAfterOpen(milliseconds limit)
{
    m_owedQuiet.reset();
    m_step.inStep();        // what comes now is dropped, not taken for a reply
    m_lastActivity.reset(); // the quiet counts from now: nothing is known of the line before
    const bool quiet = waitForQuiet(SilenceBeforeWrite(carrier(), m_line.baud), limit);
    if (m_port)
        m_port->clearInput();
    return quiet;
}

void RtuClient::oweQuiet(microseconds quiet)
{
    m_owedQuiet = OwedQuiet{quiet, m_line.baud};
    m_step.unanswered(m_lastWriteAt);
}

bool RtuClient::settle()
{
    if (!m_owedQuiet || !m_port)
        return true;
    const OwedQuiet owed = *m_owedQuiet;
    m_owedQuiet.reset();
    if (owed.baud != m_line.baud)
        return true;
    // A line that never falls quiet is given up after twice the quiet asked.
    return waitForQuiet(owed.quiet, 2 * owed.quiet);
}

void RtuClient::provedLate(microseconds late, microseconds timeout, Exchange& exchange)
{
    const auto covering = TimeoutCoveringLateness(late, duration_cast<milliseconds>(timeout));
    if (covering <= m_lateTimeout || covering <= timeout)
        return;
    m_lateTimeout = covering;
    exchange.lateBy = late;
    exchange.raisedTimeout = covering;
}

Exchange RtuClient::transact(const Bytes& request, microseconds askedTimeout)
{
    Exchange exchange;
    // A module seen answering late gets the time-out that covers it, whatever was asked.
    const microseconds timeout = std::max<microseconds>(askedTimeout, m_lateTimeout);
    if (!m_port) {
        exchange.outcome = Exchange::Outcome::WriteFailed;
        return exchange;
    }

    // A quiet line first. The quiet owed by a failed exchange at another rate is not waited: what
    // it waits for would come as noise at this rate, and the cleared input drops it.
    microseconds quiet = SilenceBeforeWrite(carrier(), m_line.baud);
    if (m_owedQuiet && m_owedQuiet->baud == m_line.baud)
        quiet = std::max<microseconds>(quiet, m_owedQuiet->quiet);
    m_owedQuiet.reset();
    Bytes stray;
    const bool quietCame = gatherUntilQuiet(quiet, quiet + timeout, stray);
    if (m_port->bytesAvailable() > 0) {
        const QByteArray left = m_port->read(m_port->bytesAvailable());
        stray.insert(stray.end(), left.begin(), left.end());
    }
    if (quiet.count() > 0) // none is kept on a network line
        VX16T_LINE_LOG << (quietCame ? "silence" : "no silence") << LineLogSpan(quiet)
                       << "before the request";
    if (!stray.empty()) {
        VX16T_LINE_LOG << "stray" << LineLogFrame(stray);
        if (m_log)
            m_log(LineEvent::Stray, stray);
        // After a request that got no reply of its own, bytes that then stop are its reply, late
        // (a line that never falls quiet is noise, no proof).
        if (m_guardLate && quietCame && m_step.earlierMayAnswer() && m_lastActivity)
            provedLate(m_step.lateness(*m_lastActivity, m_lastWriteAt), timeout, exchange);
        m_step.strayBytes(m_lastWriteAt);
    } else if (!m_guardLate && quietCame && quiet >= QuietOwedAfterFailure(timeout)) {
        // A reply on its way from before would have come by now, unless the module is later
        // than its time-out twice over: the guard above waits for proof instead.
        m_step.inStep();
    }
    m_port->clearInput();

    const int droppedBefore = m_port->droppedReplies();
    QElapsedTimer clock;
    clock.start();
    m_lastWriteAt = steady_clock::now();
    // The write takes whole milliseconds; rounded up, a short time-out still leaves it one.
    const auto writeMs = duration_cast<milliseconds>(timeout + microseconds(999)).count();
    const Line::Written written = m_port->write(reinterpret_cast<const char*>(request.data()),
                                                qint64(request.size()), int(writeMs));
    if (written != Line::Written::All) {
        VX16T_LINE_LOG << "request not written" << LineLogFrame(request) << m_port->errorString();
        exchange.outcome = written == Line::Written::Lost ? Exchange::Outcome::PortLost
                                                          : Exchange::Outcome::WriteFailed;
        noteActivity();
        return exchange;
    }
    if (m_log)
        m_log(LineEvent::Sent, request);
    VX16T_LINE_LOG << "request" << LineLogFrame(request);

    const qint64 deadlineNs =
        clock.nsecsElapsed() +
        duration_cast<nanoseconds>(ReplyDeadline(carrier(), timeout, request.size(),
                                                 ExpectedReplyLength(request), m_line.baud))
            .count();

    std::size_t needed = ReplyLengthSoFar(request, exchange.reply);
    for (;;) {
        while (exchange.reply.size() < needed) {
            if (m_port->bytesAvailable() == 0) {
                const qint64 leftNs = deadlineNs - clock.nsecsElapsed();
                if (leftNs <= 0 ||
                    !m_port->waitForInput(std::chrono::ceil<microseconds>(nanoseconds(leftNs)))) {
                    exchange.outcome = m_port->isLost() ? Exchange::Outcome::PortLost
                                                        : Exchange::Outcome::TimedOut;
                    if (m_port->bytesAvailable() == 0)
                        break;
                }
                if (m_port->hasReplyFault()) {
                    exchange.lineFault = m_port->takeReplyFault();
                    exchange.outcome = Exchange::Outcome::TimedOut;
                    break;
                }
            }
            const QByteArray chunk = m_port->read(qint64(needed - exchange.reply.size()));
            exchange.reply.insert(exchange.reply.end(), chunk.begin(), chunk.end());
            needed = ReplyLengthSoFar(request, exchange.reply);
            if (exchange.outcome == Exchange::Outcome::PortLost)
                break;
        }
        if (exchange.reply.size() < needed || needed == 0 ||
            exchange.outcome == Exchange::Outcome::PortLost)
            break;
        // Complete. Dropped, and this request's own reply waited for, only when it may answer an
        // older request and came too soon to be this one's.
        ReplyTiming timing;
        timing.earlierMayAnswer = m_step.earlierMayAnswer();
        timing.lineHasWireTime = m_port->hasWireTime();
        timing.took = microseconds(clock.nsecsElapsed() / 1000);
        timing.requestBytes = request.size();
        timing.replyBytes = exchange.reply.size();
        timing.baud = m_line.baud;
        if (!IsStaleReply(timing)) {
            exchange.outcome = Exchange::Outcome::Complete;
            break;
        }
        ++exchange.earlyReplies;
        VX16T_LINE_LOG << "stale reply" << LineLogSpan(timing.took) << LineLogFrame(exchange.reply)
                       << "sooner than this request could be answered";
        if (m_log)
            m_log(LineEvent::Stray, exchange.reply);
        exchange.reply.clear();
        exchange.outcome = Exchange::Outcome::TimedOut;
        needed = ReplyLengthSoFar(request, exchange.reply);
    }
    exchange.elapsed = duration_cast<microseconds>(nanoseconds(clock.nsecsElapsed()));
    exchange.droppedReplies = m_port->droppedReplies() - droppedBefore;
    noteActivity();
    // Only a reply that passes its checks can be mistaken for this request's own; a bad one fails
    // as it is.
    const auto passes = [&] {
        const ReplyFault fault = CheckReply(request, exchange.reply).fault;
        return fault == ReplyFault::None || fault == ReplyFault::Exception;
    };
    if (m_guardLate && exchange.outcome == Exchange::Outcome::Complete &&
        m_step.earlierMayAnswer() && passes()) {
        // Were this an older request's reply, this one's own would come within the time the
        // oldest has been out. Quiet that long proves it this request's; a module later than
        // kLatestConfirmed time-outs is not waited for (it is one that does not answer).
        const auto replyAt = steady_clock::now();
        const auto confirm =
            std::min<microseconds>(m_step.confirmingQuiet(replyAt), kLatestConfirmed * timeout);
        Bytes after;
        const bool quietAfter = gatherUntilQuiet(confirm, confirm, after);
        if (after.empty()) {
            m_step.inStep();
        } else {
            VX16T_LINE_LOG << "doubtful reply" << LineLogSpan(exchange.elapsed)
                           << LineLogFrame(exchange.reply) << "then" << LineLogFrame(after);
            if (m_log) {
                m_log(LineEvent::Received, exchange.reply);
                m_log(LineEvent::Stray, after);
            }
            // Bytes that stop are most likely this request's own reply: late by their time since
            // its write.
            if (quietAfter)
                provedLate(duration_cast<microseconds>(*m_lastActivity - m_lastWriteAt), timeout,
                           exchange);
            exchange.outcome = Exchange::Outcome::Doubtful;
            exchange.reply.clear();
            m_step.strayBytes(m_lastWriteAt);
            oweQuiet(QuietOwedAfterFailure(std::max<microseconds>(timeout, m_lateTimeout)));
            return exchange;
        }
    }
    if (exchange.outcome != Exchange::Outcome::Complete)
        oweQuiet(QuietOwedAfterFailure(timeout)); // the request may still be answered, later
    if (m_log && !exchange.reply.empty())
        m_log(LineEvent::Received, exchange.reply);
    logEnd(exchange);
    return exchange;
}

} // namespace vx16t
